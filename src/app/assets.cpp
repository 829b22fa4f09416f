#include "app/assets.hpp"

namespace quarven {

// Interim: the generated asset table replaces this.
std::span<const unsigned char> embedded_asset(std::string_view) { return {}; }

}  // namespace quarven
