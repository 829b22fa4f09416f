#pragma once
// The per-frame logic of the handbrake page: the pedals page's logic (pedals_controller.hpp)
// for the handbrake's one channel, with the handbrake report, device 1, and messages when an
// Apply cannot reach the worker. The steps it shares with the pedals page are in
// device_page.hpp.

#include <filesystem>

#include "config/records.hpp"
#include "pages/device_page.hpp"
#include "usb/device/reports.hpp"
#include "usb/device_state.hpp"

namespace quarven {

// The handbrake's configuration report.
Report handbrake_channel_report(const HandBrakeChannelConfig& channel);

// Whether applying `record` would send the handbrake anything other than what `device` holds
// (compared as reports, like the pedals).
bool handbrake_channel_differs(const HandBrakeConfig& record, const HandBrakeConfig& device);

struct HandbrakeFrame : DevicePageFrame {
    HandBrakeChannelConfig handbrake;  // start-of-frame copy
};

HandbrakeFrame begin_handbrake_frame(HandBrakeConfig& config, const HandbrakeStatus& status,
                                     const SettingsConfig& settings, const std::filesystem::path& profiles_dir,
                                     Instant now);

void finish_handbrake_frame(HandBrakeConfig& config, const HandbrakeFrame& frame, PageActions actions, bool connected,
                            const SettingsConfig& settings, const std::filesystem::path& profiles_dir,
                            const CommandSender& sender, Instant now);

// Sends the channel's report and the commit report, printing "Failed to send config to
// Handbrake: " or "Failed to send save command to Handbrake: " when one cannot be sent; takes the
// device snapshot when the handbrake is connected and both reached the worker.
bool apply_handbrake_config(HandBrakeConfig& config, bool connected, const CommandSender& sender);

}  // namespace quarven
