#include "pages/handbrake_controller.hpp"

#include <utility>

#include "config/profile_loading.hpp"
#include "config/profile_store.hpp"
#include "config/toml_form.hpp"

namespace quarven {

namespace {

std::optional<CommandSender::SendError> send_report(const CommandSender& sender, Report report) {
    return send_device_command(sender, WriteConfigCommand{DEVICE_HANDBRAKE, std::move(report)});
}

bool differs_from_device(const HandBrakeConfig& config) {
    return config.device_snapshot.has_value() && handbrake_channel_differs(config, *config.device_snapshot);
}

}  // namespace

Report handbrake_channel_report(const HandBrakeChannelConfig& c) {
    return build_handbrake_report(c.button_trigger, c.bottom_dz, c.filter_level, c.output_curve, c.max_force);
}

bool handbrake_channel_differs(const HandBrakeConfig& record, const HandBrakeConfig& device) {
    return handbrake_channel_report(record.handbrake) != handbrake_channel_report(device.handbrake);
}

HandbrakeFrame begin_handbrake_frame(HandBrakeConfig& config, const HandbrakeStatus& status,
                                     const SettingsConfig& settings, const std::filesystem::path& profiles_dir,
                                     Instant now) {
    HandbrakeFrame frame;
    frame.handbrake = config.handbrake;
    if (!config.edited_profile_name) config.edited_profile_name = config.active_profile_name;
    frame.profiles = list_profiles(profiles_dir, DeviceKind::Handbrake);
    frame.device_name = device_display_name(status.connected, status.name);
    frame.auto_apply =
        step_auto_apply(differs_from_device(config), status.connected, settings, config.auto_apply_deadline, now);
    return frame;
}

bool apply_handbrake_config(HandBrakeConfig& config, bool connected, const CommandSender& sender) {
    bool all_sent = true;
    if (auto failed = send_report(sender, handbrake_channel_report(config.handbrake))) {
        print_error_line("Failed to send config to Handbrake: ", failed->message);
        all_sent = false;
    }
    if (auto failed = send_report(sender, commit_report())) {
        print_error_line("Failed to send save command to Handbrake: ", failed->message);
        all_sent = false;
    }
    if (!connected || !all_sent) return false;
    take_snapshot(config);
    return true;
}

void finish_handbrake_frame(HandBrakeConfig& config, const HandbrakeFrame& frame, PageActions actions,
                            bool connected, const SettingsConfig& settings,
                            const std::filesystem::path& profiles_dir, const CommandSender& sender, Instant now) {
    if (frame.auto_apply.apply_now) actions.apply = true;

    if (actions.reset) {
        config.handbrake = handbrake_config_default().handbrake;
        config.active_profile_name = DEFAULT_PROFILE_NAME;
        config.edited_profile_name.reset();
        config.auto_apply_deadline.reset();
    }

    if (actions.apply) {
        apply_handbrake_config(config, connected, sender);
    } else if (!same_stored_fields(config.handbrake, frame.handbrake)) {
        // The live preview: the channel alone, no commit; a failed send is dropped.
        (void)send_report(sender, handbrake_channel_report(config.handbrake));
    }

    if (actions.selected) {
        config.handbrake = load_handbrake_config(profiles_dir, *actions.selected).handbrake;
        config.active_profile_name = std::move(*actions.selected);
        config.edited_profile_name.reset();
    }

    if (actions.save && config.edited_profile_name) {
        // As on the pedals page: the names change only once the file is written.
        const std::string name = *config.edited_profile_name;
        HandBrakeConfig stored;
        stored.handbrake = config.handbrake;
        stored.active_profile_name = name;
        Result<std::string> text = handbrake_config_to_toml(stored);
        if (text) {
            Result<std::string> saved = save_profile(profiles_dir, DeviceKind::Handbrake, name, text.value());
            if (saved) {
                config.active_profile_name = name;
                config.edited_profile_name.reset();
            } else {
                print_error_line("Failed to save profile: ", saved.error());
            }
        }
    }

    if (actions.remove) {
        Result<void> removed = delete_profile(profiles_dir, DeviceKind::Handbrake, config.active_profile_name);
        if (removed) {
            config.handbrake = load_handbrake_config(profiles_dir, DEFAULT_PROFILE_NAME).handbrake;
            config.active_profile_name = DEFAULT_PROFILE_NAME;
            config.edited_profile_name.reset();
        } else {
            print_error_line("Failed to delete profile: ", removed.error());
        }
    }

    const bool changed = !same_stored_fields(config.handbrake, frame.handbrake);
    if (changed && config.active_profile_name == DEFAULT_PROFILE_NAME && config.edited_profile_name &&
        *config.edited_profile_name == DEFAULT_PROFILE_NAME) {
        config.edited_profile_name = UNSAVED_PROFILE_NAME;
    }

    restart_deadline_after_edit(changed, config.device_snapshot.has_value(), !differs_from_device(config), settings,
                                config.auto_apply_deadline, now);
}

}  // namespace quarven
