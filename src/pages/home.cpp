#include "pages/home.hpp"

namespace quarven {

// The page is not built yet: the central panel stays empty.
void home_page() {}

}  // namespace quarven
