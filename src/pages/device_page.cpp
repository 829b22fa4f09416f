/*
 * Implements the steps shared by all device pages: a replaceable clock, deadline arithmetic that
 * saturates instead of overflowing, the per-frame decision on automatic apply, and the layout that
 * wraps a page's body between the toolbar and the profile table. The clock override lives in one
 * function-local static, so a replacement stays in force for every later call until an empty
 * function is set. step_auto_apply runs before the widgets are drawn and
 * restart_deadline_after_edit runs after the frame's edits. Both read and write the same
 * caller-owned optional deadline.
 */
#include "pages/device_page.hpp"

#include <imgui.h>

#include <utility>

#include "app/frame.hpp"
#include "pages/pedals_panels.hpp"
#include "usb/console.hpp"
#include "widgets/toolbar.hpp"
#include "widgets/widget_support.hpp"

namespace quarven {

namespace {

// The override is created on first use, so it exists before any caller reads it; an empty function
// means the steady clock is used.
std::function<Instant()>& clock_override() {
    static std::function<Instant()> clock;
    return clock;
}

}  // namespace

Instant device_page_now() {
    const auto& clock = clock_override();
    return clock ? clock() : Clock::now();
}

void set_device_page_clock(std::function<Instant()> clock) { clock_override() = std::move(clock); }

Instant deadline_after(Instant now, std::uint64_t seconds) {
    // The comparison is made in whole seconds of room left before Instant::max. For example, 5.7 s
    // of room truncates to 5, so asking for 5 s gives max and asking for 4 s gives now + 4, and
    // the addition never overflows.
    const auto room = Instant::max() - now;
    const auto room_seconds = std::chrono::duration_cast<std::chrono::seconds>(room).count();
    if (room_seconds < 0 || seconds >= static_cast<std::uint64_t>(room_seconds)) return Instant::max();
    return now + std::chrono::seconds(static_cast<std::chrono::seconds::rep>(seconds));
}

std::string device_display_name(bool connected, const std::string& name) {
    return connected && !name.empty() ? name : std::string(NO_DEVICE_CONNECTED);
}

AutoApplyStep step_auto_apply(bool differs, bool connected, const SettingsConfig& settings,
                              std::optional<Instant>& deadline, Instant now, bool unrequested_changes) {
    AutoApplyStep step;
    // The deadline is cleared before the early returns, so a countdown that is no longer valid
    // does not carry over into a later frame.
    if (!differs || unrequested_changes) deadline.reset();
    if (!differs) return step;
    step.has_changes = true;
    if (unrequested_changes || !settings.auto_apply) return step;
    // The deadline is set only while it is missing, so later frames keep counting down to the same
    // instant instead of restarting it.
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
    // duration_cast truncates, so a deadline 2.4 s away shows 3. The display therefore never
    // reaches 0 before the apply fires.
    step.countdown_seconds = static_cast<std::uint64_t>(left) + 1;
    // This keeps frames coming while the user is idle, so the countdown advances and the deadline
    // is checked again.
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
    std::string line(prefix);
    line.append(message);
    err_line(line);  // a profile name stays on the line
}

Report commit_report() { return build_commit_report(); }

void show_device_page(DevicePageView view, PageActions& actions, const std::function<void()>& body) {
    vertical_space(20.0f);
    // Toolbar and separator stand at the same height on every device page: the spaces between
    // them are exactly these, without the style's spacing between items.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 0.0f));
    show_page_toolbar(PageToolbar{view.countdown_seconds, std::move(view.device_name), set_flag_callback(actions.reset),
                                  set_flag_callback(actions.apply), std::move(view.on_calibrate), view.connected,
                                  view.has_changes});
    vertical_space(10.0f);
    page_separator();
    // The style is popped before the body, so only the gaps around the toolbar and separator lose
    // vertical item spacing; the body and the table keep the style's spacing.
    ImGui::PopStyleVar();
    vertical_space(15.0f);

    body();
    vertical_space(20.0f);

    show_profile_table(ProfileTableArgs{
        std::move(view.current_name), std::move(view.profiles), set_flag_callback(actions.save),
        set_flag_callback(actions.remove), store_string_callback(actions.selected), view.edited_profile_name,
        view.save_enabled, view.revert_enabled, view.is_default, view.slot_prefixed_names});
}

}  // namespace quarven
