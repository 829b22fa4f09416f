#pragma once
// The per-frame logic of the pedals page around its toolbar, body and profile table: change
// detection against what the pedal set holds, the live preview of edited channels, Apply and
// automatic apply, Reset, and the profile actions. The steps it shares with the handbrake page
// are in device_page.hpp.
//
// A frame runs begin (before anything is drawn), then the widgets, which only set the frame's
// action flags and edit the record, then finish (after everything is drawn).

#include <filesystem>

#include "config/records.hpp"
#include "pages/device_page.hpp"
#include "usb/device/reports.hpp"
#include "usb/device_state.hpp"

namespace quarven {

// The configuration report of each channel: throttle (1), brake (2, no top dead zone),
// clutch (3, no force).
Report throttle_report(const PedalChannelConfig& channel);
Report brake_report(const PedalChannelConfig& channel);
Report clutch_report(const PedalChannelConfig& channel);

// Whether applying `record` would send the device anything other than what `device` holds:
// compares the reports that set the device, so values the device never receives (the brake's
// top dead zone, the preset number, bits above a report field's width) are not differences.
bool pedal_channels_differ(const PedalsConfig& record, const PedalsConfig& device);

// What begin found out, kept for finish.
struct PedalsFrame : DevicePageFrame {
    PedalChannelConfig throttle;  // start-of-frame copies
    PedalChannelConfig brake;
    PedalChannelConfig clutch;
};

// Steps before the widgets: start-of-frame copy, the name field filled from the active name,
// the stored profiles, the device name, change detection and automatic apply.
PedalsFrame begin_pedals_frame(PedalsConfig& config, const PedalsStatus& status, const SettingsConfig& settings,
                               const std::filesystem::path& profiles_dir, Instant now);

// Steps after the widgets, in this order: Reset, then Apply or the live preview, Select, Save,
// Delete, the "Unsaved Profile" name, and the countdown restart.
void finish_pedals_frame(PedalsConfig& config, const PedalsFrame& frame, PageActions actions, bool connected,
                         const SettingsConfig& settings, const std::filesystem::path& profiles_dir,
                         const CommandSender& sender, Instant now);

// Sends throttle, brake and clutch, then the commit report; takes the device snapshot when the
// pedal set is connected and every report reached the worker. Returns whether it took it.
bool apply_pedals_config(PedalsConfig& config, bool connected, const CommandSender& sender);

}  // namespace quarven
