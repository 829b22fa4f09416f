#pragma once
// The per-frame logic of the pedals page around its toolbar, body and profile table: change
// detection against what the pedal set holds, the live preview of edited channels, Apply and
// automatic apply, Reset, and the profile actions. The first half of this header is shared with
// the handbrake page, which has the same shape with one channel.
//
// A frame runs begin (before anything is drawn), then the widgets, which only set the frame's
// action flags and edit the record, then finish (after everything is drawn).

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/records.hpp"
#include "usb/device/reports.hpp"
#include "usb/device_state.hpp"

namespace quarven {

// ---- Shared with the handbrake page -------------------------------------------------------

inline constexpr const char* NO_DEVICE_CONNECTED = "No Device Connected";
inline constexpr const char* UNSAVED_PROFILE_NAME = "Unsaved Profile";
// While an automatic apply is pending the page asks for a repaint this often, so that the
// countdown ticks while the user does nothing.
inline constexpr std::chrono::milliseconds COUNTDOWN_REPAINT_INTERVAL{100};

// The monotonic clock of the device pages. Tests replace it; an empty function restores the
// system's steady clock.
Instant device_page_now();
void set_device_page_clock(std::function<Instant()> clock);

// now + seconds, or the latest instant the clock can hold when that does not fit.
Instant deadline_after(Instant now, std::uint64_t seconds);

// The name shown in the toolbar: the device's own name while it is connected and has one.
std::string device_display_name(bool connected, const std::string& name);

// The frame's action flags, set by the toolbar and the profile table.
struct PageActions {
    bool reset = false;
    bool apply = false;
    bool save = false;
    bool remove = false;                  // "Delete"
    std::optional<std::string> selected;  // a profile picked in the drop-down
};

// Unapplied changes and the automatic apply, decided before the toolbar is drawn.
struct AutoApplyStep {
    bool has_changes = false;
    std::optional<std::uint64_t> countdown_seconds;
    bool apply_now = false;  // the deadline has passed: apply in this frame
};

// `differs`: the record holds values the device does not (false without a snapshot).
// Without changes the deadline is cleared. With changes and automatic apply on, a missing
// deadline is set `interval` seconds ahead; a passed deadline applies and is cleared, but only
// while the device is connected (otherwise it waits, and fires once the device is back);
// a future one gives the countdown (whole seconds left plus one) and a repaint request.
AutoApplyStep step_auto_apply(bool differs, bool connected, const SettingsConfig& settings,
                              std::optional<Instant>& deadline, Instant now);

// After the frame's edits and actions: every change of the channels restarts the countdown
// while they differ from the device, and clears it when they match again (or there is nothing
// to compare with).
void restart_deadline_after_edit(bool channels_changed, bool has_snapshot, bool matches_snapshot,
                                 const SettingsConfig& settings, std::optional<Instant>& deadline, Instant now);

// One whole line on standard error, flushed at once.
void print_error_line(std::string_view prefix, std::string_view message);

// The 53-byte commit report that makes the device keep the configuration just sent.
Report commit_report();

// ---- Pedals -------------------------------------------------------------------------------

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
struct PedalsFrame {
    PedalChannelConfig throttle;  // start-of-frame copies
    PedalChannelConfig brake;
    PedalChannelConfig clutch;
    std::string device_name;
    std::vector<std::string> profiles;
    AutoApplyStep auto_apply;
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
