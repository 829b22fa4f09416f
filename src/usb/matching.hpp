#pragma once
// Naming what a device holds after the stored profiles: the pedal set and the handbrake by the
// first stored profile equal to their configuration, the button box by its memory slot.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "config/records.hpp"
#include "usb/device_state.hpp"

namespace quarven {

inline constexpr const char* UNSAVED_PROFILE_NAME = "Unsaved Profile";
inline constexpr const char* BUTTON_BOX_DEFAULT_STEM = "255-Default";
inline constexpr std::uint8_t BUTTON_BOX_DEFAULT_SLOT = 255;

// Called with the path of each listed profile just before matching reads it. Nothing needs it
// in the program; tests use the moment to remove or replace the file, which is when a profile
// deleted or saved by the user interface can catch the worker.
using BeforeProfileRead = std::function<void(const std::filesystem::path&)>;

// The first listed profile of the kind whose stored channel fields equal the device's, or
// "Unsaved Profile". Each listed file is read once, here; a file that cannot be read or parsed,
// having vanished since it was listed included, is skipped: the loaders' fallback values are
// never matched against a device.
std::string match_device_profile(const PedalsConfigReport& device, const std::filesystem::path& profiles_dir,
                                 const BeforeProfileRead& before_read = {});
std::string match_device_profile(const HandBrakeChannelConfig& device, const std::filesystem::path& profiles_dir,
                                 const BeforeProfileRead& before_read = {});

// The stem of the first "<slot>-<label>.toml" in the button box directory (directory order),
// "255-Default" for slot 255 without reading the directory, else "255-Default" after printing
// "Unknown Index N, falling back to Default".
std::string find_button_box_profile(std::uint8_t slot, const std::filesystem::path& profiles_dir);

}  // namespace quarven
