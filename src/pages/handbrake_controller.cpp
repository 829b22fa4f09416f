/*
 * Connects the handbrake record to the shared device-page steps and implements its begin/finish
 * pair for each frame. begin copies the channel into the frame before the widgets edit it. finish
 * compares the edited channel with that copy, both to decide on a live preview and to restart the
 * countdown. Reset, Apply, Select, Save and Delete are handled in that order.
 */
#include "pages/handbrake_controller.hpp"

#include <utility>

#include "config/profile_loading.hpp"
#include "config/toml_form.hpp"

namespace quarven {

Report handbrake_channel_report(const HandBrakeChannelConfig& c) {
    return build_handbrake_report(c.button_trigger, c.bottom_dz, c.filter_level, c.output_curve, c.max_force);
}

// The channels are compared through their reports, so only fields that go into
// build_handbrake_report count as a difference.
bool handbrake_channel_differs(const HandBrakeConfig& record, const HandBrakeConfig& device) {
    return handbrake_channel_report(record.handbrake) != handbrake_channel_report(device.handbrake);
}

// The handbrake record for the steps it shares with the pedals page.
template <>
struct DeviceRecord<HandBrakeConfig> {
    static constexpr DeviceKind kind = DeviceKind::Handbrake;
    static HandBrakeConfig load(const std::filesystem::path& profiles_dir, const std::string& name) {
        return load_handbrake_config(profiles_dir, name);
    }
    static void take_channels(HandBrakeConfig& config, HandBrakeConfig&& loaded) {
        // Only the channel is moved; the record's profile names, snapshot and deadline stay as
        // they were.
        config.handbrake = std::move(loaded.handbrake);
    }
    static Result<std::string> to_toml(const HandBrakeConfig& config) { return handbrake_config_to_toml(config); }
    static bool channels_differ(const HandBrakeConfig& record, const HandBrakeConfig& device) {
        return handbrake_channel_differs(record, device);
    }
};

namespace {

std::optional<CommandSender::SendError> send_report(const CommandSender& sender, Report report) {
    return send_device_command(sender, WriteConfigCommand{DEVICE_HANDBRAKE, std::move(report)});
}

}  // namespace

HandbrakeFrame begin_handbrake_frame(HandBrakeConfig& config, const HandbrakeStatus& status,
                                     const SettingsConfig& settings, const std::filesystem::path& profiles_dir,
                                     Instant now) {
    HandbrakeFrame frame;
    frame.handbrake = config.handbrake;
    begin_device_page_frame(frame, config, status.connected, status.name, settings, profiles_dir, now);
    return frame;
}

bool apply_handbrake_config(HandBrakeConfig& config, bool connected, const CommandSender& sender) {
    bool all_sent = true;
    if (auto failed = send_report(sender, handbrake_channel_report(config.handbrake))) {
        print_error_line("Failed to send config to Handbrake: ", failed->message);
        all_sent = false;
    }
    // The commit is sent even when the channel send failed. The snapshot is taken only when
    // connected and both sends succeeded, so it records values the device actually accepted.
    if (auto failed = send_report(sender, commit_report())) {
        print_error_line("Failed to send save command to Handbrake: ", failed->message);
        all_sent = false;
    }
    if (!connected || !all_sent) return false;
    take_snapshot(config);
    return true;
}

void finish_handbrake_frame(HandBrakeConfig& config, const HandbrakeFrame& frame, PageActions actions, bool connected,
                            const SettingsConfig& settings, const std::filesystem::path& profiles_dir,
                            const CommandSender& sender, Instant now) {
    // A passed deadline is treated as a click on Apply, so it also counts as a request for the
    // shown values.
    if (frame.auto_apply.apply_now) actions.apply = true;
    const bool requested = actions.requests_shown_values();

    if (actions.reset) {
        // The default channel, compared against what the handbrake still holds.
        config.handbrake = handbrake_config_default().handbrake;
        config.active_profile_name = DEFAULT_PROFILE_NAME;
        config.edited_profile_name.reset();
        config.auto_apply_deadline.reset();
    }

    // Apply comes after Reset, so Reset and Apply in the same frame send the defaults. The boolean
    // result is not used here.
    if (actions.apply) {
        apply_handbrake_config(config, connected, sender);
    } else if (!same_stored_fields(config.handbrake, frame.handbrake)) {
        // The live preview: the channel alone, no commit; a failed send is dropped.
        (void)send_report(sender, handbrake_channel_report(config.handbrake));
    }

    // Select runs before Save and Delete, so a Save in the same frame writes the selected channel
    // under the edited name.
    if (actions.selected) select_profile(config, profiles_dir, std::move(*actions.selected));
    if (actions.save) save_edited_profile(config, profiles_dir);
    const bool deleted = actions.remove && delete_active_profile(config, profiles_dir);

    // The comparison uses the start-of-frame copy again, so channels replaced by Reset, Select or
    // Delete also count as changed.
    after_channel_changes(config, !same_stored_fields(config.handbrake, frame.handbrake), {requested, deleted},
                          settings, now);
}

}  // namespace quarven
