/*
 * Gives the home page its entry point by handing the whole frame to draw_home_page.
 */
#include "pages/home.hpp"

#include "pages/home_page.hpp"

namespace quarven {

void home_page() { draw_home_page(); }

}  // namespace quarven
