#pragma once
// What the three device pages (pedals, handbrake, button box) have in common: the page's frame
// around its body (toolbar, separator, profile table), the clock and the automatic apply with
// its countdown, and the profile steps that the pedals and the handbrake pages share word for
// word (Select, Save, Delete, the "Unsaved Profile" name and the countdown restart after an
// edit). Each controller keeps its own steps and calls these in its own order.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config/profile_store.hpp"
#include "config/records.hpp"
#include "config/result.hpp"
#include "pages/stored_profiles.hpp"
#include "usb/device/reports.hpp"
#include "usb/device_state.hpp"
#include "usb/matching.hpp"  // UNSAVED_PROFILE_NAME, the name the worker gives an unmatched device

namespace quarven {

inline constexpr const char* NO_DEVICE_CONNECTED = "No Device Connected";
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

    // Reset, Select or Apply: what the page shows afterwards is what the user requested.
    bool requests_shown_values() const { return reset || apply || selected.has_value(); }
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
// `unrequested_changes`: the user did not request the differences (the record's flag of that
// name): they show, but no deadline is kept or set.
AutoApplyStep step_auto_apply(bool differs, bool connected, const SettingsConfig& settings,
                              std::optional<Instant>& deadline, Instant now, bool unrequested_changes = false);

// After the frame's edits and actions: every change of the channels restarts the countdown
// while they differ from the device, and clears it when they match again (or there is nothing
// to compare with).
void restart_deadline_after_edit(bool channels_changed, bool has_snapshot, bool matches_snapshot,
                                 const SettingsConfig& settings, std::optional<Instant>& deadline, Instant now);

// One whole line on standard error, flushed at once; control characters in the message are
// escaped.
void print_error_line(std::string_view prefix, std::string_view message);

// The 53-byte commit report that makes the device keep the configuration just sent.
Report commit_report();

// ---- The page's frame -------------------------------------------------------------------

// What a device page shows around its body in one frame: the toolbar's state and the profile
// table's contents.
struct DevicePageView {
    std::optional<std::uint64_t> countdown_seconds;
    std::string device_name;
    bool connected = false;
    bool has_changes = false;
    std::optional<std::function<void()>> on_calibrate;  // present: the toolbar has "Calibrate"
    std::string current_name;
    ProfileNames profiles;
    std::optional<std::string>& edited_profile_name;
    bool is_default = false;
    std::optional<bool> save_enabled = std::nullopt;  // the page's overrides of the table's rules
    std::optional<bool> revert_enabled = std::nullopt;
    bool slot_prefixed_names = false;
};

// Draws the page at the cursor: 20 px, the toolbar, 10 px, a separator, 15 px, the body, 20 px
// and the profile table. The clicks of the toolbar and the table land in `actions`; the page
// acts on them after this returns.
void show_device_page(DevicePageView view, PageActions& actions, const std::function<void()>& body);

// ---- The pedals and handbrake pages --------------------------------------------------------

// Both pages' records describe themselves to the shared steps below through a specialisation
// of DeviceRecord (in their controllers), with:
//   static constexpr DeviceKind kind;
//   static Record load(const std::filesystem::path& profiles_dir, const std::string& name);
//   static void take_channels(Record& config, Record&& loaded);   // the channels only
//   static Result<std::string> to_toml(const Record& config);
//   static bool channels_differ(const Record& record, const Record& device);
template <typename Record>
struct DeviceRecord;

// What every frame of these pages finds out before the widgets are drawn.
struct DevicePageFrame {
    std::string device_name;
    ProfileNames profiles;
    AutoApplyStep auto_apply;
};

// The record holds channel values the device does not (false without a snapshot).
template <typename Record>
bool differs_from_device(const Record& config) {
    return config.device_snapshot.has_value() && DeviceRecord<Record>::channels_differ(config, *config.device_snapshot);
}

// The steps before the widgets, after the start-of-frame copy: the name field filled from the
// active name, the stored profiles (listed again only when their folder changed), the device
// name, change detection and automatic apply.
template <typename Record>
void begin_device_page_frame(DevicePageFrame& frame, Record& config, bool connected, const std::string& name,
                             const SettingsConfig& settings, const std::filesystem::path& profiles_dir, Instant now) {
    if (!config.edited_profile_name) config.edited_profile_name = config.active_profile_name;
    frame.profiles = stored_profile_names(profiles_dir, DeviceRecord<Record>::kind);
    frame.device_name = device_display_name(connected, name);
    frame.auto_apply = step_auto_apply(differs_from_device(config), connected, settings, config.auto_apply_deadline,
                                       now, config.unrequested_changes);
}

// The page's toolbar and table for the frame. Moves the device name and the profiles out of
// `frame`.
template <typename Record>
DevicePageView device_page_view(Record& config, DevicePageFrame& frame, bool connected,
                                std::function<void()> on_calibrate) {
    return DevicePageView{frame.auto_apply.countdown_seconds,
                          std::move(frame.device_name),
                          connected,
                          frame.auto_apply.has_changes,
                          std::move(on_calibrate),
                          config.active_profile_name,
                          std::move(frame.profiles),
                          config.edited_profile_name,
                          config.active_profile_name == DEFAULT_PROFILE_NAME};
}

// Select: the stored profile's channels replace the record's; the snapshot and the deadline
// stay, so Apply works on the selected values at once. Nothing is sent.
template <typename Record>
void select_profile(Record& config, const std::filesystem::path& profiles_dir, std::string name) {
    DeviceRecord<Record>::take_channels(config, DeviceRecord<Record>::load(profiles_dir, name));
    config.active_profile_name = std::move(name);
    config.edited_profile_name.reset();
}

// Save under the name in the name field. The file carries the new name; the page takes it only
// once the file is written, so a failed save leaves both names as they were. A record that
// cannot be written as TOML is not saved, without a message.
template <typename Record>
void save_edited_profile(Record& config, const std::filesystem::path& profiles_dir) {
    if (!config.edited_profile_name) return;
    const std::string name = *config.edited_profile_name;
    std::string active = std::exchange(config.active_profile_name, name);
    const Result<std::string> text = DeviceRecord<Record>::to_toml(config);
    config.active_profile_name = std::move(active);
    if (!text) return;
    const Result<std::string> saved = save_profile(profiles_dir, DeviceRecord<Record>::kind, name, text.value());
    forget_stored_profile_names(DeviceRecord<Record>::kind);
    if (!saved) {
        print_error_line("Failed to save profile: ", saved.error());
        return;
    }
    config.active_profile_name = name;
    config.edited_profile_name.reset();
}

// Delete the active profile, then the built-in profile's channels; the snapshot stays, so the
// page shows what differs from the device. A failed delete changes nothing. True when the file
// was removed.
template <typename Record>
bool delete_active_profile(Record& config, const std::filesystem::path& profiles_dir) {
    const Result<void> removed = delete_profile(profiles_dir, DeviceRecord<Record>::kind, config.active_profile_name);
    forget_stored_profile_names(DeviceRecord<Record>::kind);
    if (!removed) {
        print_error_line("Failed to delete profile: ", removed.error());
        return false;
    }
    select_profile(config, profiles_dir, DEFAULT_PROFILE_NAME);
    return true;
}

// What the user did in a frame besides editing the channels, as far as automatic apply is
// concerned.
struct FrameRequests {
    bool requested = false;  // Reset, Select or Apply: what the page shows is what the user requested
    bool deleted = false;    // the active profile was deleted and the built-in one loaded: unrequested
};

// The last steps of a frame in which the channels may have changed: an edit of the built-in
// profile, whose name the name field still shows, names it "Unsaved Profile"; and the countdown
// restarts (or stops, when the channels match the device again). A frame that deleted the
// profile leaves unrequested changes: it stops the countdown instead, and nothing is applied
// automatically until the user requests values again (an edit of the channels, Reset, Select or
// Apply).
template <typename Record>
void after_channel_changes(Record& config, bool channels_changed, FrameRequests requests,
                           const SettingsConfig& settings, Instant now) {
    if (channels_changed && config.active_profile_name == DEFAULT_PROFILE_NAME && config.edited_profile_name &&
        *config.edited_profile_name == DEFAULT_PROFILE_NAME) {
        config.edited_profile_name = UNSAVED_PROFILE_NAME;
    }
    if (requests.deleted) {
        config.unrequested_changes = true;
    } else if (channels_changed || requests.requested) {
        config.unrequested_changes = false;
    }
    if (config.unrequested_changes) {
        config.auto_apply_deadline.reset();
        return;
    }
    restart_deadline_after_edit(channels_changed, config.device_snapshot.has_value(), !differs_from_device(config),
                                settings, config.auto_apply_deadline, now);
}

}  // namespace quarven
