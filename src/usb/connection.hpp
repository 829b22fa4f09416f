#pragma once
// The connection sequences the worker runs right after opening a device: ask what it holds,
// hand that to the user interface, and name the device. A device that does not answer, or whose
// request or read fails, stays open and is still reported connected.

#include <hidapi/hidapi.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "usb/device_state.hpp"
#include "usb/hid.hpp"
#include "usb/timing.hpp"

namespace quarven {

inline constexpr const char* PEDALS_FALLBACK_NAME = "Drovanix Pedals";
inline constexpr const char* HANDBRAKE_FALLBACK_NAME = "Drovanix Handbrake";
inline constexpr const char* BUTTON_BOX_FALLBACK_NAME = "Drovanix Button Box";

// The button box slot the worker believes active.
struct KnownSlot {
    bool known = false;
    std::uint8_t slot = 0;
};

// The entry's product string when present, non-empty and valid text, else the fallback.
std::string display_name(const HidEntry& entry, std::string_view fallback);

// Pedal set: settle, settings request, read the response within its window, print it, match it
// against the stored profiles and hand both to the user interface. Returns the display name.
std::string read_pedals_config(hid_device* dev, const HidEntry& entry, const std::filesystem::path& profiles_dir,
                               const SharedState& state, const WorkerTiming& timing);
// The same for the handbrake.
std::string read_handbrake_config(hid_device* dev, const HidEntry& entry, const std::filesystem::path& profiles_dir,
                                  const SharedState& state, const WorkerTiming& timing);

// Button box, first half: the slot request and its answer (printed). Nothing when the box does
// not answer in time or the request or a read fails (printed).
std::optional<std::uint8_t> read_button_box_index(hid_device* dev, const WorkerTiming& timing);
// Second half: find and load the slot's profile, publish slot, profile name and colours (scaled
// by brightness), then, with the lock released, send the colours to the LEDs.
void sync_button_box_leds(hid_device* dev, std::uint8_t slot, const std::filesystem::path& profiles_dir,
                          const SharedState& state);
// The whole button box sequence; updates the known slot when the box answered. Returns the
// display name.
std::string connect_button_box(hid_device* dev, const HidEntry& entry, const std::filesystem::path& profiles_dir,
                               const SharedState& state, KnownSlot& known_slot, const WorkerTiming& timing);

}  // namespace quarven
