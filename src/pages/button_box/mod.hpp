#pragma once
// The button box page: toolbar, the LED editor and the memory-slot profiles, kept in step with
// the profile the connected box reports.

#include <cstdint>
#include <filesystem>

#include "config/records.hpp"
#include "usb/device_state.hpp"

namespace quarven {

// The group of application fields the dispatch hands to the button box page with its state
// and status. All references are valid for the frame.
struct ButtonBoxPageInputs {
    const std::filesystem::path& profiles_dir;
    const CommandSender& command_sender;
    const SettingsConfig& app_settings;
    bool& show_calibration;
    std::uint8_t& calibration_device;
};

// Draws the page into the current ImGui window (the central panel) for one frame and carries
// out its actions. `status` is the frame's copy of the button box status; the page takes no
// lock.
void button_box_page(ButtonBoxConfig& state, const ButtonBoxStatus& status, const ButtonBoxPageInputs& inputs);

}  // namespace quarven
