#pragma once
// The button box page: toolbar, the LED editor and the memory-slot profiles, kept in step with
// the profile the connected box reports. Every colour edit is previewed on the box at once;
// Apply (or automatic apply) stores the colours into the memory slot that the profile name's
// prefix names ("3-Race" is slot 3) and rewrites the profile file.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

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
// lock. The time comes from device_page_now().
void button_box_page(ButtonBoxConfig& state, const ButtonBoxStatus& status, const ButtonBoxPageInputs& inputs);

// ---- The page's rules, for the page and its tests -----------------------------------------

// The record holds colours or a brightness that the box does not (false without a snapshot).
// Lists are compared as the box's 29 LEDs see them, so trimming a stored list of 30 colours to
// the 29 LEDs is no change; an emptied snapshot list (a slot without a profile file) always
// differs.
bool button_box_has_unapplied_changes(const ButtonBoxConfig& state);

// The slot Apply stores into: the name's slot prefix when the name has a "-", else the slot the
// box reports when it is 1 to 254.
std::optional<std::uint8_t> button_box_target_slot(const std::string& active_profile_name,
                                                   std::optional<std::uint8_t> device_slot);

}  // namespace quarven
