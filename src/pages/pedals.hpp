#pragma once
// The pedals page: toolbar, the three channel panels and the profile table, with change
// detection, live preview, Apply, Reset, automatic apply and the profile actions.

#include <cstdint>
#include <filesystem>

#include "config/records.hpp"
#include "usb/device_state.hpp"

namespace quarven {

// Draws the page into the current ImGui window (the central panel) for one frame and carries
// out its actions. Takes the shared state's read lock for the whole page. The toolbar's
// "Calibrate" sets show_calibration and calibration_device (open_pedals_calibration).
void pedals_page(PedalsConfig& pedals_config, const SharedState& shared_state, const SettingsConfig& app_settings,
                 const std::filesystem::path& profiles_dir, const CommandSender& command_sender, bool& show_calibration,
                 std::uint8_t& calibration_device);

}  // namespace quarven
