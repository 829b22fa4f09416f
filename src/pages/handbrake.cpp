#include "pages/handbrake.hpp"

namespace quarven {

// The page is not built yet: the central panel stays empty.
void handbrake_page(HandBrakeConfig&, const SharedState&, const SettingsConfig&, const std::filesystem::path&,
                    const CommandSender&, bool&, std::uint8_t&) {}

}  // namespace quarven
