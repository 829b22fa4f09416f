#include "pages/pedals_controller.hpp"

#include <cstdio>
#include <utility>

#include "app/frame.hpp"
#include "config/profile_loading.hpp"
#include "config/profile_store.hpp"
#include "config/toml_form.hpp"

namespace quarven {

namespace {

std::function<Instant()>& clock_override() {
    static std::function<Instant()> clock;
    return clock;
}

bool send_report(const CommandSender& sender, std::uint8_t device, Report report) {
    return !send_device_command(sender, WriteConfigCommand{device, std::move(report)}).has_value();
}

}  // namespace

// ---- Shared with the handbrake page -------------------------------------------------------

Instant device_page_now() {
    const auto& clock = clock_override();
    return clock ? clock() : Clock::now();
}

void set_device_page_clock(std::function<Instant()> clock) { clock_override() = std::move(clock); }

Instant deadline_after(Instant now, std::uint64_t seconds) {
    const auto room = Instant::max() - now;
    const auto room_seconds = std::chrono::duration_cast<std::chrono::seconds>(room).count();
    if (room_seconds < 0 || seconds >= static_cast<std::uint64_t>(room_seconds)) return Instant::max();
    return now + std::chrono::seconds(static_cast<std::chrono::seconds::rep>(seconds));
}

std::string device_display_name(bool connected, const std::string& name) {
    return connected && !name.empty() ? name : std::string(NO_DEVICE_CONNECTED);
}

AutoApplyStep step_auto_apply(bool differs, bool connected, const SettingsConfig& settings,
                              std::optional<Instant>& deadline, Instant now) {
    AutoApplyStep step;
    if (!differs) {
        deadline.reset();
        return step;
    }
    step.has_changes = true;
    if (!settings.auto_apply) return step;
    if (!deadline) deadline = deadline_after(now, settings.auto_apply_interval);
    if (now >= *deadline) {
        // Nothing is applied to a device that is not there; the deadline waits for it.
        if (connected) {
            step.apply_now = true;
            deadline.reset();
        }
        return step;
    }
    const auto left = std::chrono::duration_cast<std::chrono::seconds>(*deadline - now).count();
    step.countdown_seconds = static_cast<std::uint64_t>(left) + 1;
    request_repaint_after(COUNTDOWN_REPAINT_INTERVAL);
    return step;
}

void restart_deadline_after_edit(bool channels_changed, bool has_snapshot, bool matches_snapshot,
                                 const SettingsConfig& settings, std::optional<Instant>& deadline, Instant now) {
    if (!channels_changed) return;
    if (!has_snapshot || matches_snapshot) {
        deadline.reset();
    } else if (settings.auto_apply) {
        deadline = deadline_after(now, settings.auto_apply_interval);
    }
}

void print_error_line(std::string_view prefix, std::string_view message) {
    std::string line;
    line.reserve(prefix.size() + message.size() + 1);
    line.append(prefix).append(message).push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

Report commit_report() { return build_commit_report(); }

// ---- Pedals -------------------------------------------------------------------------------

Report throttle_report(const PedalChannelConfig& c) {
    return build_pedal_channel_report(CHANNEL_THROTTLE, c.top_dz, c.bottom_dz, c.filter_level, c.output_curve,
                                      std::nullopt);
}

Report brake_report(const PedalChannelConfig& c) {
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

namespace {

bool differs_from_device(const PedalsConfig& config) {
    return config.device_snapshot.has_value() && pedal_channels_differ(config, *config.device_snapshot);
}

bool channels_changed(const PedalsConfig& config, const PedalsFrame& frame) {
    return !same_stored_fields(config.throttle, frame.throttle) || !same_stored_fields(config.brake, frame.brake) ||
           !same_stored_fields(config.clutch, frame.clutch);
}

void take_channels(PedalsConfig& config, PedalsConfig&& loaded) {
    config.throttle = std::move(loaded.throttle);
    config.brake = std::move(loaded.brake);
    config.clutch = std::move(loaded.clutch);
}

}  // namespace

PedalsFrame begin_pedals_frame(PedalsConfig& config, const PedalsStatus& status, const SettingsConfig& settings,
                               const std::filesystem::path& profiles_dir, Instant now) {
    PedalsFrame frame;
    frame.throttle = config.throttle;
    frame.brake = config.brake;
    frame.clutch = config.clutch;
    if (!config.edited_profile_name) config.edited_profile_name = config.active_profile_name;
    frame.profiles = list_profiles(profiles_dir, DeviceKind::Pedals);
    frame.device_name = device_display_name(status.connected, status.name);
    frame.auto_apply =
        step_auto_apply(differs_from_device(config), status.connected, settings, config.auto_apply_deadline, now);
    return frame;
}

bool apply_pedals_config(PedalsConfig& config, bool connected, const CommandSender& sender) {
    // Each report is sent whatever became of the one before; a failed send means the worker
    // has ended, and the command is dropped.
    bool all_sent = send_report(sender, DEVICE_PEDALS, throttle_report(config.throttle));
    all_sent = send_report(sender, DEVICE_PEDALS, brake_report(config.brake)) && all_sent;
    all_sent = send_report(sender, DEVICE_PEDALS, clutch_report(config.clutch)) && all_sent;
    all_sent = send_report(sender, DEVICE_PEDALS, commit_report()) && all_sent;
    if (!connected || !all_sent) return false;
    take_snapshot(config);
    return true;
}

void finish_pedals_frame(PedalsConfig& config, const PedalsFrame& frame, PageActions actions, bool connected,
                         const SettingsConfig& settings, const std::filesystem::path& profiles_dir,
                         const CommandSender& sender, Instant now) {
    if (frame.auto_apply.apply_now) actions.apply = true;

    if (actions.reset) {
        PedalsConfig defaults = pedals_config_default();
        defaults.device_snapshot = std::move(config.device_snapshot);
        config = std::move(defaults);
    }

    if (actions.apply) {
        apply_pedals_config(config, connected, sender);
    } else {
        // The live preview: each channel changed in this frame, alone, without a commit.
        if (!same_stored_fields(config.throttle, frame.throttle)) {
            send_report(sender, DEVICE_PEDALS, throttle_report(config.throttle));
        }
        if (!same_stored_fields(config.brake, frame.brake)) {
            send_report(sender, DEVICE_PEDALS, brake_report(config.brake));
        }
        if (!same_stored_fields(config.clutch, frame.clutch)) {
            send_report(sender, DEVICE_PEDALS, clutch_report(config.clutch));
        }
    }

    if (actions.selected) {
        take_channels(config, load_pedals_config(profiles_dir, *actions.selected));
        config.active_profile_name = std::move(*actions.selected);
        config.edited_profile_name.reset();
    }

    if (actions.save && config.edited_profile_name) {
        // The file carries the new name; the page takes it only once the file is written, so a
        // failed save leaves both names as they were.
        const std::string name = *config.edited_profile_name;
        PedalsConfig stored;
        stored.throttle = config.throttle;
        stored.brake = config.brake;
        stored.clutch = config.clutch;
        stored.active_profile_name = name;
        Result<std::string> text = pedals_config_to_toml(stored);
        if (text) {
            Result<std::string> saved = save_profile(profiles_dir, DeviceKind::Pedals, name, text.value());
            if (saved) {
                config.active_profile_name = name;
                config.edited_profile_name.reset();
            } else {
                print_error_line("Failed to save profile: ", saved.error());
            }
        }
    }

    if (actions.remove) {
        Result<void> removed = delete_profile(profiles_dir, DeviceKind::Pedals, config.active_profile_name);
        if (removed) {
            take_channels(config, load_pedals_config(profiles_dir, DEFAULT_PROFILE_NAME));
            config.active_profile_name = DEFAULT_PROFILE_NAME;
            config.edited_profile_name.reset();
        } else {
            print_error_line("Failed to delete profile: ", removed.error());
        }
    }

    const bool changed = channels_changed(config, frame);
    if (changed && config.active_profile_name == DEFAULT_PROFILE_NAME && config.edited_profile_name &&
        *config.edited_profile_name == DEFAULT_PROFILE_NAME) {
        config.edited_profile_name = UNSAVED_PROFILE_NAME;
    }

    restart_deadline_after_edit(changed, config.device_snapshot.has_value(), !differs_from_device(config), settings,
                                config.auto_apply_deadline, now);
}

}  // namespace quarven
