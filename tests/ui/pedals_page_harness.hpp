#pragma once
// The application object drawing the pedals or handbrake page in a headless window, with a
// temporary profiles directory, a command channel the test drains, a shared state the test
// publishes into, and the places of the toolbar's and the profile table's buttons.

#include <imgui.h>
#include <imgui_internal.h>

#include <chrono>
#include <string>
#include <string_view>

#include "app/configurator_app.hpp"
#include "app/frame.hpp"
#include "config/profile_loading.hpp"
#include "headless_gui.hpp"
#include "pedals_test_support.hpp"
#include "widgets/toolbar.hpp"
#include "widgets/widget_support.hpp"

namespace quarven::testing {

using namespace std::chrono_literals;

// The application object with a temporary profiles directory, a channel the test drains and a
// shared state the test publishes into, showing one page.
struct AppHarness {
    ProfilesDir dir;
    SentCommands sent;
    ManualClock clock;
    SharedState shared = make_shared_state();
    HeadlessGui gui;
    ConfiguratorApp app;

    explicit AppHarness(Page page, Theme theme = Theme::Dark) : gui(theme) {
        app.pedals_config = load_pedals_config(dir.path(), DEFAULT_PROFILE_NAME);
        app.handbrake_config.handbrake = load_handbrake_config(dir.path(), DEFAULT_PROFILE_NAME).handbrake;
        app.app_settings.theme = theme;
        app.command_sender = sent.channel.sender;
        app.profiles_dir = dir.path();
        app.config_dir = dir.path().parent_path() / "config";
        app.shared_state = shared;
        app.current_page = page;
    }

    void draw() {
        Frame f;
        app.update(gui.context(), f);
        last_frame = f;
    }
    void frame() {
        gui.frame([this] { draw(); });
        clock.advance(16ms);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    void click(ImVec2 at) {
        gui.mouse_move(at);
        frame();
        gui.mouse_down();
        frame();
        gui.mouse_up();
        frame();
        gui.mouse_move(ImVec2(-100, -100));
    }
    // Presses at `from`, moves to `to` in steps (one frame each), releases.
    void drag(ImVec2 from, ImVec2 to, int steps = 6) {
        gui.mouse_move(from);
        frame();
        gui.mouse_down();
        frame();
        for (int i = 1; i <= steps; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(steps);
            gui.mouse_move(ImVec2(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t));
            frame();
        }
        gui.mouse_up();
        frame();
        gui.mouse_move(ImVec2(-100, -100));
    }

    void connect_pedals(const PedalsConfig& device, std::string matched_profile) {
        auto state = shared->write();
        PedalsConfigReport report{device.throttle, device.brake, device.clutch};
        state->pedals_status.pending_report.set(report);
        state->pedals_status.pending_profile_name = std::move(matched_profile);
        state->pedals_status.connected = true;
        state->pedals_status.name = "Drovanix Pedals";
        state->any_connected = true;
    }

    void connect_handbrake(const HandBrakeChannelConfig& device, std::string matched_profile) {
        auto state = shared->write();
        state->handbrake_status.pending_config = device;
        state->handbrake_status.pending_profile_name = std::move(matched_profile);
        state->handbrake_status.connected = true;
        state->handbrake_status.name = "Drovanix Handbrake";
        state->any_connected = true;
    }

    Frame last_frame;
};

// Centre of a toolbar button, laid out as the toolbar lays it out from the right end.
inline ImVec2 toolbar_button_centre(std::string_view label, bool with_calibrate = true) {
    const float row_right = 1380.0f;
    auto width = [](std::string_view text) {
        return toolbar_button_width(ToolbarButton{"icon", text, std::nullopt, std::nullopt, {0, 32}, ""}, 12.0f);
    };
    float right = row_right - 20.0f;
    const float calibrate_x = right - width("Calibrate");
    if (with_calibrate) right = calibrate_x - 5.0f;
    const float reset_x = right - width("Reset Config");
    const float apply_x = reset_x - 5.0f - width("Apply Config");
    const float y = 20.0f + 16.0f;
    if (label == "Calibrate") return ImVec2(calibrate_x + width("Calibrate") * 0.5f, y);
    if (label == "Reset Config") return ImVec2(reset_x + width("Reset Config") * 0.5f, y);
    return ImVec2(apply_x + width("Apply Config") * 0.5f, y);
}

// Centre of a profile table button ("Revert", "Save", "Delete"); the table ends at the
// window's bottom edge.
inline ImVec2 profile_button_centre(std::string_view label) {
    auto width = [](std::string_view text) {
        return toolbar_button_width(ToolbarButton{"icon", text, std::nullopt, std::nullopt, {0, 32}, ""}, 12.0f);
    };
    float x = SIDE_MENU_WIDTH + 20.0f + 12.0f;
    x += text_size(14.0f, "Profile:").x + 12.0f + 150.0f + 12.0f + 150.0f + 8.0f;
    const float y = 780.0f - profile_table_height() + 12.0f + 16.0f;
    for (std::string_view b : {"Revert", "Save", "Delete"}) {
        if (b == label) return ImVec2(x + width(b) * 0.5f, y);
        x += width(b) + 8.0f;
    }
    return ImVec2(-1, -1);
}

}  // namespace quarven::testing
