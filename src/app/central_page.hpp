#pragma once
// The central page dispatch: the page chosen in the side menu, handed exactly what it uses.

#include <cstdint>
#include <filesystem>

#include "app/page.hpp"
#include "config/records.hpp"
#include "usb/device_state.hpp"

namespace quarven {

// Draws the page for current_page into the current ImGui window (the central panel) for one
// frame. Owns nothing; every reference is valid for the frame.
void draw_central_page(Page current_page, PedalsConfig& pedals_config, HandBrakeConfig& handbrake_config,
                       ButtonBoxConfig& button_box_state, SettingsConfig& app_settings,
                       const std::filesystem::path& profiles_dir, const std::filesystem::path& config_dir,
                       bool& show_calibration, std::uint8_t& calibration_device, const SharedState& shared_state,
                       const CommandSender& command_sender, const ButtonBoxStatus& button_box_view);

}  // namespace quarven
