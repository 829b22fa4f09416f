/*
 * Builds the pedal set's channel reports and runs the per-frame steps around the page's widgets.
 * begin copies the three channels and runs the shared start step. The widgets then edit the record
 * and set actions. finish resets, then either applies or previews, carries out the profile
 * actions, and passes the change and request flags to the shared after-step. The
 * DeviceRecord<PedalsConfig> specialisation supplies the shared device_page code with loading,
 * channel copying, TOML and the difference test. Every report goes to the worker as a
 * WriteConfigCommand for DEVICE_PEDALS.
 */
#include "pages/pedals_controller.hpp"

#include <utility>

#include "config/profile_loading.hpp"
#include "config/toml_form.hpp"

namespace quarven {

Report throttle_report(const PedalChannelConfig& c) {
    return build_pedal_channel_report(CHANNEL_THROTTLE, c.top_dz, c.bottom_dz, c.filter_level, c.output_curve,
                                      std::nullopt);
}

Report brake_report(const PedalChannelConfig& c) {
    // The brake sends 0 for the top dead zone and carries max_force; throttle and clutch pass
    // nullopt for the force instead.
    return build_pedal_channel_report(CHANNEL_BRAKE, 0, c.bottom_dz, c.filter_level, c.output_curve, c.max_force);
}

Report clutch_report(const PedalChannelConfig& c) {
    return build_pedal_channel_report(CHANNEL_CLUTCH, c.top_dz, c.bottom_dz, c.filter_level, c.output_curve,
                                      std::nullopt);
}

bool pedal_channels_differ(const PedalsConfig& record, const PedalsConfig& device) {
    return throttle_report(record.throttle) != throttle_report(device.throttle) ||
           brake_report(record.brake) != brake_report(device.brake) ||
           clutch_report(record.clutch) != clutch_report(device.clutch);
}

// The pedals record for the steps it shares with the handbrake page.
template <>
struct DeviceRecord<PedalsConfig> {
    static constexpr DeviceKind kind = DeviceKind::Pedals;
    static PedalsConfig load(const std::filesystem::path& profiles_dir, const std::string& name) {
        return load_pedals_config(profiles_dir, name);
    }
    // Only the three channels are moved in; the device snapshot and every other field of config
    // stay as they were.
    static void take_channels(PedalsConfig& config, PedalsConfig&& loaded) {
        config.throttle = std::move(loaded.throttle);
        config.brake = std::move(loaded.brake);
        config.clutch = std::move(loaded.clutch);
    }
    static Result<std::string> to_toml(const PedalsConfig& config) { return pedals_config_to_toml(config); }
    static bool channels_differ(const PedalsConfig& record, const PedalsConfig& device) {
        return pedal_channels_differ(record, device);
    }
};

namespace {

bool send_report(const CommandSender& sender, Report report) {
    // An engaged result from send_device_command counts as a failed send, so this returns true
    // only when the command reached the worker.
    return !send_device_command(sender, WriteConfigCommand{DEVICE_PEDALS, std::move(report)}).has_value();
}

// Each channel's stored fields are compared with its start-of-frame copy, so an edit, a Reset or a
// selected profile all count.
bool channels_changed(const PedalsConfig& config, const PedalsFrame& frame) {
    return !same_stored_fields(config.throttle, frame.throttle) || !same_stored_fields(config.brake, frame.brake) ||
           !same_stored_fields(config.clutch, frame.clutch);
}

// The live preview: each channel changed in this frame, alone, without a commit. A report that
// cannot be sent is dropped.
void preview_changed_channels(const PedalsConfig& config, const PedalsFrame& frame, const CommandSender& sender) {
    if (!same_stored_fields(config.throttle, frame.throttle)) send_report(sender, throttle_report(config.throttle));
    if (!same_stored_fields(config.brake, frame.brake)) send_report(sender, brake_report(config.brake));
    if (!same_stored_fields(config.clutch, frame.clutch)) send_report(sender, clutch_report(config.clutch));
}

}  // namespace

PedalsFrame begin_pedals_frame(PedalsConfig& config, const PedalsStatus& status, const SettingsConfig& settings,
                               const std::filesystem::path& profiles_dir, Instant now) {
    PedalsFrame frame;
    frame.throttle = config.throttle;
    frame.brake = config.brake;
    frame.clutch = config.clutch;
    begin_device_page_frame(frame, config, status.connected, status.name, settings, profiles_dir, now);
    return frame;
}

bool apply_pedals_config(PedalsConfig& config, bool connected, const CommandSender& sender) {
    // Each report is sent whatever became of the one before; a failed send means the worker
    // has ended, and the command is dropped.
    bool all_sent = send_report(sender, throttle_report(config.throttle));
    // send_report comes before && so that every report is sent even after an earlier one failed.
    all_sent = send_report(sender, brake_report(config.brake)) && all_sent;
    all_sent = send_report(sender, clutch_report(config.clutch)) && all_sent;
    all_sent = send_report(sender, commit_report()) && all_sent;
    // On a disconnected device or any failed send, no snapshot is taken and the existing snapshot
    // is left untouched.
    if (!connected || !all_sent) return false;
    take_snapshot(config);
    return true;
}

void finish_pedals_frame(PedalsConfig& config, const PedalsFrame& frame, PageActions actions, bool connected,
                         const SettingsConfig& settings, const std::filesystem::path& profiles_dir,
                         const CommandSender& sender, Instant now) {
    // An automatic apply decided in begin takes the same path as the Apply button.
    if (frame.auto_apply.apply_now) actions.apply = true;
    // This is read before Reset or Apply change the record.
    const bool requested = actions.requests_shown_values();

    if (actions.reset) {
        // The built-in defaults, compared against what the pedal set still holds.
        PedalsConfig defaults = pedals_config_default();
        // The snapshot is carried over, so the defaults are still compared against the values the
        // pedal set holds.
        defaults.device_snapshot = std::move(config.device_snapshot);
        config = std::move(defaults);
    }

    // Apply sends every channel and the commit, so the preview is skipped on that path.
    if (actions.apply) {
        apply_pedals_config(config, connected, sender);
    } else {
        // After a Reset without Apply, this sends every channel whose defaults differ from the
        // start-of-frame copy.
        preview_changed_channels(config, frame, sender);
    }

    if (actions.selected) select_profile(config, profiles_dir, std::move(*actions.selected));
    if (actions.save) save_edited_profile(config, profiles_dir);
    // The && short-circuits, so delete_active_profile runs only when Delete was requested.
    const bool deleted = actions.remove && delete_active_profile(config, profiles_dir);

    // The change test runs after Reset and Select, so channels replaced by them count as changed,
    // just as edits do.
    after_channel_changes(config, channels_changed(config, frame), {requested, deleted}, settings, now);
}

}  // namespace quarven
