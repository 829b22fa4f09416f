#include "pages/pedals.hpp"

namespace quarven {

// The page is not built yet: the central panel stays empty.
void pedals_page(PedalsConfig&, const SharedState&, const SettingsConfig&, const std::filesystem::path&,
                 const CommandSender&, bool&, std::uint8_t&) {}

}  // namespace quarven
