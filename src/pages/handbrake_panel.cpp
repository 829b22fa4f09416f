/*
 * Draws the handbrake page's body as one framed column and edits the channel record in place,
 * reusing the pedal panel header and the shared channel widgets. Each numeric field is edited
 * through edit_as_float, and each slider's screen area is recorded under "Handbrake" right after
 * the slider is drawn.
 */
#include "pages/handbrake_panel.hpp"

#include <imgui.h>

#include <optional>

#include "app/theme.hpp"
#include "pages/pedals_panels.hpp"
#include "widgets/channel_widgets.hpp"
#include "widgets/custom_slider.hpp"
#include "widgets/interactive_graph.hpp"
#include "widgets/widget_support.hpp"

namespace quarven {

// Uses the same header the pedal columns draw, overloaded for the handbrake's channel.
void handbrake_panel_header(std::string_view title, ImU32 title_color, HandBrakeChannelConfig& channel) {
    pedal_panel_header(title, title_color, channel);
}

void handbrake_panel(const HandbrakeStatus& status, HandBrakeChannelConfig& channel) {
    const ImGuiStyle& style = ImGui::GetStyle();
    // Zero horizontal item spacing holds for the whole column; the PopStyleVar at the end must
    // stay paired with this push.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0.0f, style.ItemSpacing.y));
    const float width = channel_column_width(ImGui::GetContentRegionAvail().x);
    const ImVec2 row = ImGui::GetCursorScreenPos();
    const ChannelColors colors = channel_colors(visuals_dark());

    ImGui::SetCursorScreenPos(ImVec2(row.x + COLUMN_GAP, row.y));
    channel_column("Handbrake", width, [&] {
        handbrake_panel_header("Handbrake", colors.title, channel);
        vertical_space(10.0f);
        show_curve_graph("Handbrake", channel);
        vertical_space(20.0f);
        edit_as_float(channel.max_force, [](float& v) { max_force_editor(v); });
        vertical_space(10.0f);
        edit_as_float(channel.bottom_dz, [](float& v) {
            custom_slider(v, SliderRange{0.0f, 50.0f}, "Bottom Deadzone", "%");
        });
        // This call must come directly after its slider, because last_slider_area refers to
        // whichever slider was drawn last.
        record_control_area("Handbrake", "Bottom Deadzone", last_slider_area());
        vertical_space(10.0f);
        edit_as_float(channel.filter_level, [](float& v) {
            custom_slider(v, SliderRange{0.0f, 25.0f}, "Accuracy Levels", "");
        });
        record_control_area("Handbrake", "Accuracy Levels", last_slider_area());
        vertical_space(10.0f);
        // The knob colour is overridden only while the button is pressed; nullopt leaves the
        // slider's own colour.
        const std::optional<ImU32> knob =
            status.button_pressed ? std::optional<ImU32>(TRIGGER_PRESSED_KNOB) : std::nullopt;
        edit_as_float(channel.button_trigger, [&](float& v) {
            custom_slider(v, SliderRange{0.0f, 100.0f}, "Trigger Point", "%", knob);
        });
        record_control_area("Handbrake", "Trigger Point", last_slider_area());
        vertical_space(10.0f);
        // Each live level is divided by 65535, so a full 16-bit reading maps to 1.0 and 32768 to
        // about 0.5.
        input_level_bar(static_cast<float>(status.live_levels[0] / 65535.0),
                        static_cast<float>(status.live_levels[1] / 65535.0));
        vertical_space(10.0f);
    });
    ImGui::PopStyleVar();
}

}  // namespace quarven
