#include "pages/button_box/mod.hpp"

#include <imgui.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "config/builtin.hpp"
#include "config/profile_loading.hpp"
#include "config/profile_store.hpp"
#include "config/toml_form.hpp"
#include "pages/button_box/controls.hpp"
#include "pages/button_box/utils.hpp"
#include "pages/device_page.hpp"
#include "pages/pedals_panels.hpp"
#include "pages/stored_profiles.hpp"
#include "usb/colors.hpp"
#include "usb/console.hpp"
#include "usb/matching.hpp"
#include "widgets/toolbar.hpp"  // is_blank

namespace quarven {

namespace {

// The colour list as the box's LEDs see it.
std::vector<std::string> as_leds(std::vector<std::string> colors) {
    fit_led_colors(colors);
    return colors;
}

bool same_for_device(const ButtonBoxSettings& a, const ButtonBoxSettings& b) {
    return a.led_brightness == b.led_brightness && as_leds(a.colors) == as_leds(b.colors);
}

// The LEDs as the box lights them from a colour list: the first 29, the others black.
std::vector<Rgb> as_box_shows(std::vector<Rgb> leds) {
    leds.resize(LED_COUNT, Rgb{0, 0, 0});
    return leds;
}

// The page holds the profile it took over, unedited, and the box shows that profile; `leds`
// differ from it only by the editor's fitting of the list to the 29 LEDs (LEDs missing from a
// short stored list are black on the box and in the default colour in the editor). Sending them
// would change the box although nobody edited anything.
bool only_normalised_colours(const ButtonBoxConfig& state, const ButtonBoxStatus& status,
                             const std::vector<Rgb>& leds) {
    if (!state.device_snapshot) return false;
    const ButtonBoxSettings& taken_over = state.device_snapshot->button_box;
    return same_for_device(state.button_box, taken_over) &&
           status.led_colors == led_colors_from_profile(taken_over.colors, taken_over.led_brightness) &&
           as_box_shows(leds) != as_box_shows(status.led_colors);
}

bool send(const CommandSender& sender, DeviceCommand command) {
    // A command that cannot be queued (the worker has ended) is dropped without a message.
    return !send_device_command(sender, std::move(command)).has_value();
}

// Replaces the whole state by the stored profile `name`, named after it.
void load_into(ButtonBoxConfig& state, const std::filesystem::path& profiles_dir, const std::string& name) {
    state = load_button_box_config(profiles_dir, name);
    state.active_profile_name = name;
}

// Shows the stored profile `name` in place of the page's state (Select, and the built-in slot's
// profile after a Delete), with the name field left for the next frame to fill. What the page
// records of the box stays: the snapshot of what it holds and the profile taken over from it.
// `unrequested`: the user did not request these values.
void show_stored_profile(ButtonBoxConfig& state, const std::filesystem::path& profiles_dir, std::string name,
                         bool unrequested) {
    ButtonBoxConfig shown = load_button_box_config(profiles_dir, name);
    shown.device_snapshot = std::move(state.device_snapshot);
    shown.synced_device_profile = std::move(state.synced_device_profile);
    state = std::move(shown);
    state.active_profile_name = std::move(name);
    state.edited_profile_name.reset();
    state.unrequested_changes = unrequested;
}

// The name the profile table's "changed" test compares: without the slot prefix.
bool name_changed(const ButtonBoxConfig& state) {
    return strip_slot_prefix(state.edited_profile_name.value_or(state.active_profile_name)) !=
           strip_slot_prefix(state.active_profile_name);
}

bool has_non_blank(std::string_view text) { return !is_blank(text); }

// Takes the profile the box reports into the page (at its first report after connecting).
void follow_device_profile(ButtonBoxConfig& state, const ButtonBoxStatus& status,
                           const std::filesystem::path& profiles_dir) {
    if (!status.connected) {
        state.synced_device_profile.reset();
        return;
    }
    if (!status.pending_profile_name) return;
    const std::string& reported = *status.pending_profile_name;
    if (state.synced_device_profile && *state.synced_device_profile == reported) return;

    if (status.profile_index && *status.profile_index != BUTTON_BOX_DEFAULT_SLOT &&
        reported == BUTTON_BOX_DEFAULT_STEM) {
        // No stored profile for the box's slot: the built-in one is shown, as unapplied.
        load_into(state, profiles_dir, BUTTON_BOX_DEFAULT_STEM);
        state.edited_profile_name = BUTTON_BOX_DEFAULT_STEM;
        take_snapshot(state);
        state.device_snapshot->button_box.colors.clear();
        state.unrequested_changes = true;
        out_line("Identified Unknown Profile Index Some(" + std::to_string(*status.profile_index) +
                 "), forcing Dirty State.");
    } else {
        // The box shows the stored profile now (the worker sent its colours at connection), so
        // the page takes that profile, dropping edits that never reached the box.
        ButtonBoxConfig loaded = load_button_box_config(profiles_dir, reported);
        if (state.active_profile_name != reported || !same_for_device(state.button_box, loaded.button_box)) {
            state = std::move(loaded);
            state.active_profile_name = reported;
            state.edited_profile_name = reported;
        }
        take_snapshot(state);
        state.unrequested_changes = false;
    }
    state.synced_device_profile = reported;
}

}  // namespace

bool button_box_has_unapplied_changes(const ButtonBoxConfig& state) {
    if (!state.device_snapshot) return false;
    const ButtonBoxSettings& device = state.device_snapshot->button_box;
    if (device.colors.empty() != state.button_box.colors.empty()) return true;
    return !same_for_device(state.button_box, device);
}

std::optional<std::uint8_t> button_box_target_slot(const std::string& active_profile_name,
                                                   std::optional<std::uint8_t> device_slot) {
    if (active_profile_name.find('-') != std::string::npos) return parse_slot_prefix(active_profile_name);
    if (device_slot && *device_slot >= 1 && *device_slot <= 254) return device_slot;
    return std::nullopt;
}

void button_box_page(ButtonBoxConfig& state, const ButtonBoxStatus& status, const ButtonBoxPageInputs& inputs) {
    const Instant now = device_page_now();
    const SettingsConfig& settings = inputs.app_settings;
    const std::filesystem::path& profiles_dir = inputs.profiles_dir;
    const CommandSender& sender = inputs.command_sender;

    if (!state.edited_profile_name) state.edited_profile_name = state.active_profile_name;

    follow_device_profile(state, status, profiles_dir);
    // Edits are measured from here: taking the box's profile in is not an edit, so it neither
    // previews anything nor arms the automatic apply.
    const ButtonBoxSettings start = state.button_box;

    ProfileNames profiles = stored_profile_names(profiles_dir, DeviceKind::ButtonBox);
    const std::string device_name = status.connected ? status.name : std::string(NO_DEVICE_CONNECTED);
    const bool is_default =
        state.active_profile_name == BUTTON_BOX_DEFAULT_STEM || state.active_profile_name == DEFAULT_PROFILE_NAME;
    const bool unapplied = button_box_has_unapplied_changes(state);
    const std::optional<std::uint8_t> target = button_box_target_slot(state.active_profile_name, status.profile_index);

    // Automatic apply: only for changes the user requested. A slot without a profile file, or the
    // built-in slot's profile shown after a Delete, shows unrequested changes: unapplied, but
    // only an edit of the user's arms the countdown for them.
    const AutoApplyStep auto_apply = step_auto_apply(unapplied, status.connected, settings, state.auto_apply_deadline,
                                                     now, state.unrequested_changes);
    const bool has_changes = target && !(status.profile_index == target && !unapplied);

    // The profile table's own rules do not know slot prefixes: the page decides "Save" and
    // "Revert".
    const std::string edited = state.edited_profile_name.value_or(state.active_profile_name);
    const bool usable = edited != UNSAVED_PROFILE_NAME && has_non_blank(strip_slot_prefix(edited));
    const bool changed_name = name_changed(state);

    PageActions actions;
    actions.apply = auto_apply.apply_now;
    // The page fits the window only without the style's spacing between its items.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 0.0f));
    show_device_page(
        DevicePageView{auto_apply.countdown_seconds, device_name, status.connected, has_changes, std::nullopt,
                       state.active_profile_name, std::move(profiles), state.edited_profile_name, is_default,
                       usable && (unapplied || changed_name), changed_name && edited != UNSAVED_PROFILE_NAME, true},
        actions, [&] {
            // The editor row, centred in the panel.
            const float avail = ImGui::GetContentRegionAvail().x;
            ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, (avail - LED_EDITOR_WIDTH) / 2.0f));
            button_box_led_editor(state);
        });
    ImGui::PopStyleVar();

    // Reset: the built-in colours and brightness.
    if (actions.reset) {
        const ButtonBoxConfig builtin =
            button_box_state_or_default(parse_button_box_config(DEFAULT_BUTTON_BOX_PROFILE));
        state.button_box.colors = builtin.button_box.colors;
        state.button_box.led_brightness = builtin.button_box.led_brightness;
        if (status.connected) {
            send(sender, SetLedsTransientCommand{
                             led_colors_from_profile(state.button_box.colors, state.button_box.led_brightness)});
        }
    }

    const std::vector<Rgb> leds = led_colors_from_profile(state.button_box.colors, state.button_box.led_brightness);

    // Apply: store the colours into the slot, then rewrite the profile file. The device snapshot
    // is taken only when the store command reached the worker.
    if (actions.apply && status.connected) {
        if (target) {
            if (send(sender, SaveButtonBoxConfigCommand{*target, leds})) {
                Result<std::string> text = button_box_config_to_toml(state);
                if (text) {
                    Result<std::string> saved =
                        save_profile(profiles_dir, DeviceKind::ButtonBox, state.active_profile_name, text.value());
                    forget_stored_profile_names(DeviceKind::ButtonBox);
                    if (saved) {
                        state.edited_profile_name.reset();
                    } else {
                        print_error_line("Failed to save profile on apply: ", saved.error());
                    }
                }
                take_snapshot(state);
                state.unrequested_changes = false;
            }
        } else {
            print_error_line("Cannot save/apply to profile ", state.active_profile_name + " (No Valid Target Index)");
        }
    }

    // Live preview: the colours go to the box until the worker publishes them. Without an edit
    // in this frame they are sent again only while the page is in step with the box, and not
    // when they would change what the box shows by themselves: opening the page, connecting the
    // box or deleting a profile never changes its LEDs.
    if (status.connected && leds != status.led_colors) {
        const bool edited_now = !same_for_device(state.button_box, start);
        const bool resend =
            state.synced_device_profile && !state.unrequested_changes && !only_normalised_colours(state, status, leds);
        if (edited_now || resend) send(sender, SetLedsTransientCommand{leds});
    }

    // A profile picked in the table.
    if (actions.selected) {
        show_stored_profile(state, profiles_dir, std::move(*actions.selected), false);
        if (status.connected) {
            send(sender, SetLedsTransientCommand{
                             led_colors_from_profile(state.button_box.colors, state.button_box.led_brightness)});
        }
    }

    // Save: the store numbers a name without a slot prefix. The page takes the new name only
    // once the file is written.
    if (actions.save && state.edited_profile_name) {
        std::string name = *state.edited_profile_name;
        const std::size_t active_dash = state.active_profile_name.find('-');
        if (name.find('-') == std::string::npos && active_dash != std::string::npos && !name_changed(state)) {
            name = state.active_profile_name.substr(0, active_dash) + "-" + name;
        }
        Result<std::string> text = button_box_config_to_toml(state);
        if (text) {
            Result<std::string> saved = save_profile(profiles_dir, DeviceKind::ButtonBox, name, text.value());
            forget_stored_profile_names(DeviceKind::ButtonBox);
            if (saved) {
                state.active_profile_name = saved.value();
                state.edited_profile_name = saved.value();
            } else {
                print_error_line("Failed to save profile: ", saved.error());
            }
        }
    }

    // An edit, Reset, a pick or Apply: what the page shows is what the user requested.
    if (!same_for_device(state.button_box, start) || actions.reset) state.unrequested_changes = false;

    // Delete removes the file and nothing else: the page shows the built-in slot's profile, but
    // the box keeps what it holds and shows, and the page goes on comparing with that (so it
    // shows unapplied changes where the two differ) and goes on following the profile the box
    // reports. Nothing is sent, now or in the frames after, until the user acts.
    if (actions.remove && !is_default) {
        Result<void> removed = delete_profile(profiles_dir, DeviceKind::ButtonBox, state.active_profile_name);
        forget_stored_profile_names(DeviceKind::ButtonBox);
        if (removed) {
            show_stored_profile(state, profiles_dir, BUTTON_BOX_DEFAULT_STEM, true);
        } else {
            print_error_line("Failed to delete profile: ", removed.error());
        }
    }

    // Every edit restarts the countdown while the colours differ from the box; unrequested
    // changes arm nothing.
    const bool changed = !same_for_device(state.button_box, start);
    if (state.unrequested_changes) {
        state.auto_apply_deadline.reset();
    } else {
        restart_deadline_after_edit(changed, state.device_snapshot.has_value(),
                                    !button_box_has_unapplied_changes(state), settings, state.auto_apply_deadline, now);
    }
}

}  // namespace quarven
