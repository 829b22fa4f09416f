#include "pages/button_box/mod.hpp"

namespace quarven {

// The page is not built yet: the central panel stays empty.
void button_box_page(ButtonBoxConfig&, const ButtonBoxStatus&, const ButtonBoxPageInputs&) {}

}  // namespace quarven
