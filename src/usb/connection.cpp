/*
 * Reads the state of a freshly opened device and records it in the shared state. Pedals and
 * handbrake get a settings request whose decoded answer is matched to a stored profile and posted
 * as pending. The button box reports its slot, whose profile's LED colours are stored and written
 * back to it. Every exchange goes through `request_and_wait`, which writes one report and reads
 * until a decoder accepts one. Each connect function returns the product name, or a fallback, for
 * display.
 */
#include "usb/connection.hpp"

#include <thread>

#include "config/profile_loading.hpp"
#include "usb/colors.hpp"
#include "usb/console.hpp"
#include "usb/decode.hpp"
#include "usb/device/reports.hpp"
#include "usb/matching.hpp"

namespace quarven {

namespace {

using Clock = std::chrono::steady_clock;

// Sends the request, then reads until `accept` takes a report or the window closes. Other
// reports (live input arriving meanwhile) are skipped. Failures are printed after `failure`.
template <typename Decoded, typename Accept>
std::optional<Decoded> request_and_wait(hid_device* dev, const Report& request, std::chrono::milliseconds window,
                                        std::chrono::milliseconds read_timeout, std::string_view failure,
                                        Accept accept) {
    // A failed write ends the exchange before anything is read.
    if (auto written = write_report(dev, request); !written) {
        err_line(std::string(failure) + written.error());
        return std::nullopt;
    }
    const auto start = Clock::now();
    ReadBuffer buffer;
    // The window is checked only before each read, so a read begun just before it closes still
    // runs its own `read_timeout`.
    while (Clock::now() - start <= window) {
        const Result<std::size_t> n = read_report(dev, buffer, read_timeout);
        // A read error gives up at once, while a report the decoder rejects only moves on to the
        // next read.
        if (!n) {
            err_line(std::string(failure) + n.error());
            return std::nullopt;
        }
        // `accept` returns an optional: the first non-empty result ends the wait, and an empty one
        // means the report was not the answer.
        if (auto decoded = accept(std::span<const std::uint8_t>(buffer.data(), n.value()))) return decoded;
    }
    return std::nullopt;  // no answer: given up without a message
}

}  // namespace

std::string display_name(const HidEntry& entry, std::string_view fallback) {
    // A product string that is present but empty counts as missing and gives the fallback.
    if (entry.product && !entry.product->empty()) return *entry.product;
    return std::string(fallback);
}

std::string read_pedals_config(hid_device* dev, const HidEntry& entry, const std::filesystem::path& profiles_dir,
                               const SharedState& state, const WorkerTiming& timing) {
    // Waits `settle_delay` before sending the first request.
    std::this_thread::sleep_for(timing.settle_delay);
    auto report = request_and_wait<PedalsConfigReport>(dev, build_settings_request(), timing.config_response_window,
                                                       timing.config_read_timeout,
                                                       "Failed to read pedal config: ", decode_pedals_settings);
    // Without an answer the shared state is left untouched, but the connection is still announced
    // and the name returned.
    if (report) {
        out_line("Read config from Pedals: " + to_debug_string(*report));
        // The profile is matched before the write lock is taken, so the lock is held only for the
        // two assignments.
        std::string profile = match_device_profile(*report, profiles_dir);
        auto shared = state->write();
        shared->pedals_status.pending_report.set(std::move(*report));
        shared->pedals_status.pending_profile_name = std::move(profile);
    }
    std::string name = display_name(entry, PEDALS_FALLBACK_NAME);
    out_line("Successfully connected to Pedals.");
    return name;
}

std::string read_handbrake_config(hid_device* dev, const HidEntry& entry, const std::filesystem::path& profiles_dir,
                                  const SharedState& state, const WorkerTiming& timing) {
    std::this_thread::sleep_for(timing.settle_delay);
    auto config = request_and_wait<HandBrakeChannelConfig>(
        dev, build_settings_request(), timing.config_response_window, timing.config_read_timeout,
        "Failed to read handbrake config: ", decode_handbrake_settings);
    // As for the pedals: no config means no pending state, yet the device still counts as
    // connected.
    if (config) {
        out_line("Read config from Handbrake: " + to_debug_string(*config));
        std::string profile = match_device_profile(*config, profiles_dir);
        auto shared = state->write();
        shared->handbrake_status.pending_config = std::move(*config);
        shared->handbrake_status.pending_profile_name = std::move(profile);
    }
    std::string name = display_name(entry, HANDBRAKE_FALLBACK_NAME);
    out_line("Successfully connected to Handbrake.");
    return name;
}

// Unlike the other devices there is no settle delay, and the slot answer has its own window and
// read timeout.
std::optional<std::uint8_t> read_button_box_index(hid_device* dev, const WorkerTiming& timing) {
    auto slot =
        request_and_wait<std::uint8_t>(dev, build_slot_request(), timing.slot_response_window, timing.slot_read_timeout,
                                       "Failed to read ButtonBox config: ", decode_slot_response);
    if (slot) out_line("Read config from ButtonBox: Index " + std::to_string(*slot));
    return slot;
}

void sync_button_box_leds(hid_device* dev, std::uint8_t slot, const std::filesystem::path& profiles_dir,
                          const SharedState& state) {
    // The profile is found from the slot and loaded, and its colours are computed, all before the
    // lock is taken.
    const std::string stem = find_button_box_profile(slot, profiles_dir);
    const ButtonBoxConfig profile = load_button_box_config(profiles_dir, stem);
    const std::vector<Rgb> colors =
        led_colors_from_profile(profile.button_box.colors, profile.button_box.led_brightness);
    {
        // Slot, profile name and colours are published together under one lock, so a reader never
        // sees them from different profiles.
        auto shared = state->write();
        shared->button_box_status.profile_index = slot;
        shared->button_box_status.pending_profile_name = stem;
        shared->button_box_status.led_colors = colors;
    }
    // Written after the lock is released, so the user interface never waits on a HID write.
    // Failures here are silent: the state already holds the colours.
    for (const Report& report : build_led_reports(colors)) (void)write_report(dev, report);
    out_line("Synced LEDs for profile '" + stem + "' to device");
}

std::string connect_button_box(hid_device* dev, const HidEntry& entry, const std::filesystem::path& profiles_dir,
                               const SharedState& state, KnownSlot& known_slot, const WorkerTiming& timing) {
    // Without a slot answer `known_slot` keeps its previous values and no LEDs are written.
    if (const auto slot = read_button_box_index(dev, timing)) {
        known_slot.slot = *slot;
        sync_button_box_leds(dev, *slot, profiles_dir, state);
        // `known` becomes true only after the LEDs were synced for the slot just stored.
        known_slot.known = true;
    }
    std::string name = display_name(entry, BUTTON_BOX_FALLBACK_NAME);
    out_line("Successfully connected to ButtonBox.");
    return name;
}

}  // namespace quarven
