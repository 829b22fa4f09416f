/*
 * Draws the pedals page body as a row of framed columns, plus pieces shared with the handbrake
 * page, and edits the caller's channel records in place every frame. pedal_channel_panels places
 * the three columns. channel_column frames each one and sizes it from the content height it stored
 * in the window's state storage the frame before. Inside a column, the header's preset thumbnails
 * and pedal_channel_panel's controls write changes straight into the record, and unsigned fields
 * pass through edit_as_float so they are only written when a control moved. The one state shared
 * across calls is the map of control rectangles, refreshed as controls are drawn and read back by
 * last_control_area.
 */
#include "pages/pedals_panels.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>

#include "app/fonts.hpp"
#include "app/theme.hpp"
#include "config/builtin.hpp"
#include "widgets/channel_widgets.hpp"
#include "widgets/custom_slider.hpp"
#include "widgets/interactive_graph.hpp"
#include "widgets/number_conversion.hpp"
#include "widgets/toolbar.hpp"
#include "widgets/widget_support.hpp"

namespace quarven {

namespace {

constexpr float PRESET_THUMBNAIL_SIZE = THUMBNAIL_SIZE;
constexpr float PRESET_THUMBNAIL_GAP = 4.0f;
constexpr float TRACK_HALF_HEIGHT = 3.0f;
constexpr float TRACK_ROUNDING = 3.0f;
// The dead-zone range's handles are the size of the slider's knob.
constexpr float HANDLE_RADIUS = SLIDER_KNOB_RADIUS;
constexpr float HANDLE_OUTLINE_WIDTH = SLIDER_KNOB_RING_WIDTH;

// "N%" for a figure of the dead-zone header: a whole number, fraction dropped, saturating.
std::string percent_text(double value) { return std::to_string(saturating_i32(value)) + "%"; }

// The record's curve fields, common to both channel kinds.
template <typename Channel>
void select_preset(Channel& channel, std::uint8_t index) {
    // output_curve_preset is 1-based, so preset index 0 is stored as 1; panel_header compares
    // against i + 1, so a stored 0 marks no thumbnail as selected.
    channel.output_curve_preset = static_cast<std::uint32_t>(index) + 1;
    channel.output_curve = curve_preset_points(index);
    std::vector<Point2> target;
    target.reserve(channel.output_curve.size());
    // Each curve value k becomes the point (20k, value): for example the third value, k = 2, lands
    // at x = 40.
    for (std::size_t k = 0; k < channel.output_curve.size(); ++k) {
        target.emplace_back(20.0 * static_cast<double>(k), static_cast<double>(channel.output_curve[k]));
    }
    channel.animation_target = std::move(target);
    // display_points stay: the graph glides from the drawn curve to the preset.
}

template <typename Channel>
void panel_header(std::string_view title, ImU32 title_color, Channel& channel) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const ImVec2 pos = window->DC.CursorPos;
    const float width = ImGui::GetContentRegionAvail().x;
    const ImVec2 title_size = text_size(CHANNEL_TITLE_SIZE, title);
    // The row is as tall as the taller of a thumbnail and the title, and both are centred on the
    // row's middle.
    const float height = std::max(PRESET_THUMBNAIL_SIZE, title_size.y);
    const float centre_y = pos.y + height * 0.5f;

    draw_text(window->DrawList, CHANNEL_TITLE_SIZE, ImVec2(pos.x, std::round(centre_y - title_size.y * 0.5f)),
              title_color, title);

    // Right to left from the row's right end: thumbnail 4, 4 px, thumbnail 3, ... thumbnail 0, 4 px.
    float right = pos.x + width;
    // Counting down places the highest-numbered thumbnail at the right end and each next one 4 px
    // further left, so presets read 1 to 5 from left to right.
    for (int i = 4; i >= 0; --i) {
        const ImVec2 at(right - PRESET_THUMBNAIL_SIZE, std::round(centre_y - PRESET_THUMBNAIL_SIZE * 0.5f));
        ImGui::SetCursorScreenPos(at);
        // All five thumbnails come from the same call, so the loop index is pushed to give each
        // its own ID.
        ImGui::PushID(i);
        const auto preset = static_cast<std::uint8_t>(i);
        const Interaction thumbnail =
            curve_preset_thumbnail(preset, channel.output_curve_preset == static_cast<std::uint32_t>(i) + 1);
        ImGui::PopID();
        static constexpr std::string_view names[] = {"Preset 1", "Preset 2", "Preset 3", "Preset 4", "Preset 5"};
        record_control_area(title, names[i], thumbnail.rect);
        if (thumbnail.clicked) select_preset(channel, preset);
        right = at.x - PRESET_THUMBNAIL_GAP;
    }

    // The row as one item, so the column continues below it.
    ImGui::SetCursorScreenPos(pos);
    // Placing the thumbnails moved the cursor, so it is set back to the row's top-left before the
    // whole row is reserved as one item of full width and row height.
    ImGui::ItemSize(ImVec2(width, height));
}

std::map<std::pair<std::string, std::string>, ImRect>& control_areas() {
    // A function-local static, so there is one map for the program, keyed by (column title,
    // control label). Entries are overwritten whenever a control is drawn and are never removed,
    // so a control not drawn this frame keeps the rectangle from the last frame it was drawn.
    static std::map<std::pair<std::string, std::string>, ImRect> areas;
    return areas;
}

// The bottom `height` px of the last item: the drag area of a control just drawn.
ImRect last_item_bottom(float height) {
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    // The top never goes above the item's top: for a 10 px item and a height of 16, the whole item
    // is returned.
    return ImRect(ImVec2(min.x, std::max(min.y, max.y - height)), max);
}

void record_last_item_bottom(std::string_view column, std::string_view control, float height) {
    record_control_area(column, control, last_item_bottom(height));
}

}  // namespace

// Only meaningful right after a slider item, since it measures whatever item was drawn last.
ImRect last_slider_area() { return last_item_bottom(SLIDER_DRAG_HEIGHT); }

ImRect last_control_area(std::string_view column, std::string_view control) {
    const auto& areas = control_areas();
    // A pair that was never recorded gives a default-constructed, empty rectangle.
    const auto it = areas.find({std::string(column), std::string(control)});
    return it == areas.end() ? ImRect() : it->second;
}

void record_control_area(std::string_view column, std::string_view control, const ImRect& area) {
    // operator[] inserts a new entry or overwrites the earlier one for the same pair.
    control_areas()[{std::string(column), std::string(control)}] = area;
}

// Two fixed palettes with the same accent. The dark one gives the handles an outline colour of
// their own, while the light one outlines them in the accent.
ChannelColors channel_colors(bool dark) {
    if (dark) {
        return ChannelColors{rgb_hex(0x202228), rgb_hex(0x3C3C3C), rgb_hex(0xFFFFFF), rgb_hex(0xF0F0F0),
                             rgb_hex(0x2E3038), ACCENT_COLOR,      rgb_hex(0x00FFFF)};
    }
    return ChannelColors{rgb_hex(0xFFFFFF), rgb_hex(0xDCDCDC), rgb_hex(0x000000), rgb_hex(0x11110F),
                         rgb_hex(0xE6E6E6), ACCENT_COLOR,      ACCENT_COLOR};
}

void page_separator() {
    // The toolkit's separator: 6 px high, a 1 px line across the whole width in its middle.
    constexpr float spacing = 6.0f;
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const ImVec2 pos = window->DC.CursorPos;
    const float left = window->WorkRect.Min.x;
    const float right = window->WorkRect.Max.x;
    // The 6 px are reserved first. The line is then drawn from the cursor position saved before, 3
    // px down, across the window's full work width rather than the remaining content region.
    ImGui::ItemSize(ImVec2(right - left, spacing));
    const Stroke line = current_visuals().noninteractive.bg_stroke;
    const float y = pos.y + spacing * 0.5f;
    window->DrawList->AddLine(ImVec2(left, y), ImVec2(right, y), line.color, line.width);
}

// Example: a 980 px row gives (980 − 80) / 3 = 300 px per column; with the 20 px gap before each,
// the three columns take 960 px.
float channel_column_width(float row_width) { return (row_width - ROW_WIDTH_RESERVE) / 3.0f; }

void channel_column(std::string_view title, float width, const std::function<void()>& contents) {
    const ChannelColors colors = channel_colors(visuals_dark());
    const ImGuiID id = text_id(title);
    // Both the read below and the write after EndChild use the state storage of the window that
    // contains the column, keyed by the title's ID, so the measurement carries over from one frame
    // to the next.
    ImGuiStorage* storage = ImGui::GetStateStorage();
    // The page's profile table follows the row after 20 px; the column stretches down to it.
    const float below = ImGui::GetStyle().ItemSpacing.y + 20.0f + profile_table_height();
    // Example: 700 px available, an item spacing of 8 and a 150 px profile table leave 700 − 178 =
    // 522 px. A negative result is held at 0.
    const float min_height = std::max(ImGui::GetContentRegionAvail().y - below, 0.0f);
    // The contents' height as measured in the previous frame: a column never cuts its contents.
    const float content_height = storage->GetFloat(id, 0.0f) + 2.0f * COLUMN_MARGIN;
    const float height = std::max(min_height, content_height);

    ImGui::PushStyleColor(ImGuiCol_ChildBg, colors.column_fill);
    ImGui::PushStyleColor(ImGuiCol_Border, colors.column_outline);
    ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, COLUMN_ROUNDING);
    ImGui::PushStyleVar(ImGuiStyleVar_ChildBorderSize, COLUMN_OUTLINE_WIDTH);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(COLUMN_MARGIN, COLUMN_MARGIN));
    ImGui::BeginChild(id, ImVec2(width, height), true,
                      ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
    // Popped right after BeginChild, which has already taken the padding, rounding and colours, so
    // the contents draw with the page's own style.
    ImGui::PopStyleVar(3);
    ImGui::PopStyleColor(2);

    ImGuiWindow* window = ImGui::GetCurrentWindow();
    contents();
    // Measured before EndChild while the child is still current: how far its contents reached
    // below their start, margins excluded.
    const float used = window->DC.CursorMaxPos.y - window->DC.CursorStartPos.y;
    ImGui::EndChild();
    ImGui::GetStateStorage()->SetFloat(id, used);
}

void edit_as_float(std::uint32_t& field, const std::function<void(float&)>& control) {
    const float before = static_cast<float>(field);
    float value = before;
    control(value);
    if (!(value == before)) field = saturating_u32(value);
}

void pedal_panel_header(std::string_view title, ImU32 title_color, PedalChannelConfig& channel) {
    panel_header(title, title_color, channel);
}

void pedal_panel_header(std::string_view title, ImU32 title_color, HandBrakeChannelConfig& channel) {
    panel_header(title, title_color, channel);
}

void pedal_channel_panels(const PedalsStatus& status, PedalChannelConfig& throttle, PedalChannelConfig& brake,
                          PedalChannelConfig& clutch) {
    const ImGuiStyle& style = ImGui::GetStyle();
    // Horizontal item spacing is zeroed for the row so that COLUMN_GAP is the only space between
    // columns; it is restored after the loop.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0.0f, style.ItemSpacing.y));
    const float width = channel_column_width(ImGui::GetContentRegionAvail().x);
    const ImVec2 row = ImGui::GetCursorScreenPos();
    const ChannelColors colors = channel_colors(visuals_dark());

    struct Column {
        std::string_view title;
        PedalChannelConfig& channel;
    };
    // This array, not the order of the parameters, sets the columns from left to right.
    const Column columns[] = {{"Clutch", clutch}, {"Brake", brake}, {"Throttle", throttle}};
    float x = row.x;
    for (const Column& column : columns) {
        x += COLUMN_GAP;
        ImGui::SetCursorScreenPos(ImVec2(x, row.y));
        // channel_column runs the lambda before it returns, so capturing the loop's column by
        // reference is enough.
        channel_column(column.title, width, [&] {
            pedal_panel_header(column.title, colors.title, column.channel);
            vertical_space(10.0f);
            pedal_channel_panel(column.title, column.channel, status);
        });
        x += width;
    }
    ImGui::PopStyleVar();
}

void pedal_channel_panel(std::string_view title, PedalChannelConfig& channel, const PedalsStatus& status) {
    // The controls differ only for the column titled exactly "Brake"; every other title gets the
    // throttle and clutch layout.
    const bool brake = title == "Brake";
    const ChannelColors colors = channel_colors(visuals_dark());

    show_curve_graph(title, channel);
    vertical_space(10.0f);

    if (brake) {
        // max_force is tested before use. Without a value no force editor is drawn, and only the
        // 10 px gap follows.
        if (channel.max_force) {
            edit_as_float(*channel.max_force, [](float& v) { max_force_editor(v); });
        }
        vertical_space(10.0f);
    } else {
        // Non-brake columns take a fixed 34 px here in place of the force editor and its gap.
        vertical_space(34.0f);
    }

    edit_as_float(channel.filter_level, [](float& v) {
        custom_slider(v, SliderRange{0.0f, 25.0f}, "Accuracy Levels", "");
    });
    record_last_item_bottom(title, "Accuracy Levels", SLIDER_DRAG_HEIGHT);
    vertical_space(10.0f);

    if (brake) {
        vertical_space(2.0f);
        // The brake has only a bottom dead zone, from 0 to 50.
        edit_as_float(channel.bottom_dz, [](float& v) {
            custom_slider(v, SliderRange{0.0f, 50.0f}, "Bottom Deadzone", "%");
        });
        record_last_item_bottom(title, "Bottom Deadzone", SLIDER_DRAG_HEIGHT);
        vertical_space(10.0f);
    } else {
        float lower = static_cast<float>(channel.bottom_dz);
        // The range control works in position along the pedal, so the upper handle sits at 100 −
        // top_dz. Example: bottom_dz 5 and top_dz 10 give handles at 5 and 90, and dragging the
        // upper one to 80 writes top_dz = 20.
        float upper = 100.0f - static_cast<float>(channel.top_dz);
        const float lower_before = lower;
        const float upper_before = upper;
        deadzone_range_slider("Deadzones", lower, upper, 0.0f, 100.0f, colors);
        record_last_item_bottom(title, "Deadzones", DEADZONE_DRAG_HEIGHT);
        // Each bound is written back only if its own handle moved, so the untouched field keeps
        // its exact stored value.
        if (!(lower == lower_before)) channel.bottom_dz = saturating_u32(lower);
        if (!(upper == upper_before)) channel.top_dz = saturating_u32(100.0 - static_cast<double>(upper));
        vertical_space(10.0f);
    }

    // The column's two live readings: throttle 0 and 3, brake 1 and 4, clutch 2 and 5.
    float first = 0.0f;
    float second = 0.0f;
    // An unknown title leaves index at −1 and both readings at 0.
    const int index = title == "Throttle" ? 0 : title == "Brake" ? 1 : title == "Clutch" ? 2 : -1;
    if (index >= 0) {
        // Raw levels are divided by 65535 to give a 0–1 fraction; each channel's second reading
        // sits three entries after its first.
        first = static_cast<float>(status.live_levels[static_cast<std::size_t>(index)] / 65535.0);
        second = static_cast<float>(status.live_levels[static_cast<std::size_t>(index) + 3] / 65535.0);
    }
    input_level_bar(first, second);
    vertical_space(5.0f);
}

float deadzone_value_at(float x, float left, float right, float range_min, float range_max) {
    const double span = static_cast<double>(right) - static_cast<double>(left);
    // A zero or negative track width maps every x to range_min instead of dividing by zero.
    double t = span > 0.0 ? (static_cast<double>(x) - left) / span : 0.0;
    double v = static_cast<double>(range_min) + t * (static_cast<double>(range_max) - range_min);
    // Example on a track from 100 to 300 over 0–100: x = 150 gives t = 0.25 and a value of 25,
    // while x = 350 gives 125, which is clamped to 100.
    v = std::clamp(v, static_cast<double>(range_min), static_cast<double>(range_max));
    return static_cast<float>(std::round(v));
}

void deadzone_drag_step(float& lower, float& upper, float pointer_x, float left, float right, float range_min,
                        float range_max) {
    // Distances to the handles where they would stand without the range's limits.
    const float span = range_max - range_min;
    // Handle positions come from the values without clamping, so a value outside the range still
    // yields a distance.
    auto x_of = [&](float v) { return left + (right - left) * ((v - range_min) / span); };
    const float d_lower = std::fabs(pointer_x - x_of(lower));
    const float d_upper = std::fabs(pointer_x - x_of(upper));
    const float v = deadzone_value_at(pointer_x, left, right, range_min, range_max);
    // Example on a 0–200 px track over 0–100, with lower 10 and upper 90: the handles stand at 20
    // and 180. A pointer at 40 is 20 px from the lower and 140 from the upper, so lower becomes
    // round(40 / 200 · 100) = 20.
    if (d_upper >= d_lower) {
        // Taking min(v, 45) for the lower handle and max(v, 55) for the upper keeps them from
        // crossing: a pointer value of 70 on the lower handle stops it at 45.
        lower = v <= DEADZONE_LOWER_LIMIT ? v : DEADZONE_LOWER_LIMIT;
    } else {
        upper = v >= DEADZONE_UPPER_LIMIT ? v : DEADZONE_UPPER_LIMIT;
    }
}

void deadzone_range_slider(std::string_view label, float& lower, float& upper, float range_min, float range_max,
                           const ChannelColors& colors) {
    // The ID scope comes from the label's hash alone and replaces the current ID stack; the
    // matching PopID is at the end.
    ImGui::PushOverrideID(text_id(label));
    ImGui::BeginGroup();
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    ImDrawList* draw = window->DrawList;
    const float width = ImGui::GetContentRegionAvail().x;

    // Header row: the label centred, the two figures at the ends; no interaction.
    {
        const ImVec2 pos = window->DC.CursorPos;
        const ImRect header(pos, ImVec2(pos.x + width, pos.y + DEADZONE_HEADER_HEIGHT));
        ImGui::ItemSize(header.GetSize());
        // The header is added with no ID, so ItemAdd only reports whether it is visible, and the
        // texts are drawn only then.
        if (ImGui::ItemAdd(header, 0)) {
            const float cy = header.GetCenter().y;
            const ImVec2 label_size = text_size(DEADZONE_TEXT_SIZE, label);
            draw_text(
                draw, DEADZONE_TEXT_SIZE,
                ImVec2(std::round(header.GetCenter().x - label_size.x * 0.5f), std::round(cy - label_size.y * 0.5f)),
                faded(colors.deadzone_label), label);
            const std::string left_text = percent_text(lower);
            const ImVec2 left_size = text_size(DEADZONE_TEXT_SIZE, left_text);
            draw_text(draw, DEADZONE_TEXT_SIZE, ImVec2(header.Min.x, std::round(cy - left_size.y * 0.5f)),
                      faded(colors.accent), left_text);
            const std::string right_text = percent_text(100.0 - static_cast<double>(upper));
            const ImVec2 right_size = text_size(DEADZONE_TEXT_SIZE, right_text);
            draw_text(draw, DEADZONE_TEXT_SIZE,
                      ImVec2(header.Max.x - right_size.x, std::round(cy - right_size.y * 0.5f)), faded(colors.accent),
                      right_text);
        }
    }

    {
        // Drag area. A handle at either end reaches beyond it: it is drawn there whole (the window's
        // inner margin would clip it) and pressed there too.
        const KnobRoom handle_room(DEADZONE_DRAG_HEIGHT);
        const Interaction area = interact(ImGui::GetID("drag"), ImVec2(width, DEADZONE_DRAG_HEIGHT), Sense::Drag,
                                          handle_room.press_margin());
        const ImRect& a = area.rect;
        const float span = range_max - range_min;
        auto x_unclamped = [&](float v) { return a.Min.x + (a.Max.x - a.Min.x) * ((v - range_min) / span); };
        // For drawing, each value is clamped into the range so its handle stays on the track. The
        // filled span below runs between the two handles, whichever one is further left.
        auto x_of = [&](float v) { return x_unclamped(std::clamp(v, range_min, range_max)); };

        if (area.visible) {
            const float cy = a.GetCenter().y;
            draw->AddRectFilled(ImVec2(a.Min.x, cy - TRACK_HALF_HEIGHT), ImVec2(a.Max.x, cy + TRACK_HALF_HEIGHT),
                                faded(colors.deadzone_track), TRACK_ROUNDING);
            // The handles show the values from before this frame's drag step below, so a drag
            // appears on screen the next frame.
            const float xl = x_of(lower);
            const float xu = x_of(upper);
            draw->AddRectFilled(ImVec2(std::min(xl, xu), cy - TRACK_HALF_HEIGHT),
                                ImVec2(std::max(xl, xu), cy + TRACK_HALF_HEIGHT), faded(colors.accent), TRACK_ROUNDING);
            for (const float hx : {xl, xu}) {
                draw->AddCircleFilled(ImVec2(hx, cy), HANDLE_RADIUS, faded(colors.accent));
                draw->AddCircle(ImVec2(hx, cy), HANDLE_RADIUS, faded(colors.handle_outline), 0, HANDLE_OUTLINE_WIDTH);
            }
        }

        // The pointer position is optional; a drag step happens only when the area is dragged and
        // a position is present.
        if (area.dragged && area.pointer) {
            deadzone_drag_step(lower, upper, area.pointer->x, a.Min.x, a.Max.x, range_min, range_max);
        }
    }

    ImGui::EndGroup();
    ImGui::PopID();
}

}  // namespace quarven
