/*
 * Implements the custom slider. custom_slider draws the header with slider_header, then claims a
 * drag area through interact. While the area is dragged, it maps the pointer's x to a whole number
 * with slider_value_from_x. It then paints the track, the accent fill up to slider_knob_fraction,
 * and the knob. The KnobRoom lives across both the interact call and the painting, so its margins
 * apply to the hit test and to the drawing alike; it ends with the inner block.
 */
#include "widgets/custom_slider.hpp"

#include <algorithm>
#include <cmath>

#include "app/theme.hpp"
#include "widgets/number_conversion.hpp"
#include "widgets/widget_support.hpp"

namespace quarven {

// The press margin is the knob's full reach sideways; vertically it is only the part of the reach
// that sticks out past half the drag height, never negative. With the slider's numbers, the reach
// is 8 + 2 * 0.5 = 9 and the drag height is 16, so the margin is (9, 9 - 8) = (9, 1).
KnobRoom::KnobRoom(float drag_height)
    : clip_(SLIDER_KNOB_REACH + 2.0f),
      press_margin_(SLIDER_KNOB_REACH, std::max(0.0f, SLIDER_KNOB_REACH - drag_height * 0.5f)) {}

// Goes through saturating_i32, so NaN and huge values print without undefined behaviour: 19.7 with
// suffix "%" gives "19%".
std::string slider_value_text(float value, std::string_view suffix) {
    std::string text = std::to_string(saturating_i32(static_cast<double>(value)));
    text += suffix;
    return text;
}

// Works in double and treats a zero or negative width as t = 0, which gives range.min. Example:
// left 0, right 200, range 0..100 and x 51 give t 0.255 and v 25.5; that is clamped to the range
// and then rounded, halves away from zero, to 26. A pointer past either end is clamped to min or
// max.
float slider_value_from_x(float x, float left, float right, SliderRange range) {
    const double width = static_cast<double>(right) - static_cast<double>(left);
    const double t = width > 0.0 ? (static_cast<double>(x) - left) / width : 0.0;
    const double v = static_cast<double>(range.min) + t * (static_cast<double>(range.max) - range.min);
    return static_cast<float>(
        std::round(std::clamp(v, static_cast<double>(range.min), static_cast<double>(range.max))));
}

// A zero-width range at its own value gives 0/0 = NaN, which is caught here as 0; values outside
// the range stop at 0 or 1.
float slider_knob_fraction(float value, SliderRange range) {
    const float t = (value - range.min) / (range.max - range.min);
    return std::isnan(t) ? 0.0f : std::clamp(t, 0.0f, 1.0f);
}

void slider_header(std::string_view label, std::string_view suffix, float value, ImU32 label_color, ImU32 value_color) {
    header_row(label, slider_value_text(value, suffix), SLIDER_TEXT_SIZE, label_color, value_color);
}

void custom_slider(float& value, SliderRange range, std::string_view label, std::string_view suffix,
                   std::optional<ImU32> knob_color) {
    const ThemeColors colors = current_theme_colors();
    // Scopes the drag area's ID under the label; the PopID at the end closes this scope.
    push_text_id(label);
    ImGui::BeginGroup();

    slider_header(label, suffix, value, colors.title_text, colors.accent);

    // At least 1 px, so a collapsed region still yields an area to interact with.
    const float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
    {
        // The knob at either end reaches beyond the drag area: it is drawn there whole (the window's
        // inner margin would clip it) and pressed there too.
        const KnobRoom knob_room(SLIDER_DRAG_HEIGHT);
        const Interaction in = interact(ImGui::GetID("drag_area"), ImVec2(width, SLIDER_DRAG_HEIGHT), Sense::Drag,
                                        knob_room.press_margin());
        const ImRect& area = in.rect;
        // A drag frame without a pointer position leaves the value unchanged.
        if (in.dragged && in.pointer) {
            value = slider_value_from_x(in.pointer->x, area.Min.x, area.Max.x, range);
        }

        if (in.visible) {
            ImDrawList* draw = ImGui::GetWindowDrawList();
            const float cy = area.GetCenter().y;
            const float half = SLIDER_TRACK_HEIGHT * 0.5f;
            draw->AddRectFilled(ImVec2(area.Min.x, cy - half), ImVec2(area.Max.x, cy + half), faded(colors.track),
                                half);

            // A value beyond the range stands at the track's end; the header shows the value itself.
            const float knob_x = area.Min.x + slider_knob_fraction(value, range) * area.GetWidth();
            // Skipped at the left end, where the fill would have no width.
            if (knob_x > area.Min.x) {
                draw->AddRectFilled(ImVec2(area.Min.x, cy - half), ImVec2(knob_x, cy + half), faded(colors.accent),
                                    half);
            }
            const ImU32 fill = knob_color.value_or(colors.accent);
            const ImU32 ring = knob_color.value_or(colors.knob_ring);
            draw->AddCircleFilled(ImVec2(knob_x, cy), SLIDER_KNOB_RADIUS, faded(fill));
            draw->AddCircle(ImVec2(knob_x, cy), SLIDER_KNOB_RADIUS, faded(ring), 0, SLIDER_KNOB_RING_WIDTH);
        }
    }

    ImGui::EndGroup();
    ImGui::PopID();
}

}  // namespace quarven
