#include "app/images.hpp"

namespace quarven {

// Interim: no pictures until the embedded assets are decoded here.
Image image_for(std::string_view) { return Image{}; }

}  // namespace quarven
