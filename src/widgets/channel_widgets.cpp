/*
 * Draws three Dear ImGui widgets for a channel column: clickable curve-preset thumbnails, a Max
 * Force row with a badge and a number field, and a position bar under a percentage header. Each
 * reserves its space through interact and paints with the window draw list only when visible,
 * colours passed through faded. The Max Force field drags until a Ctrl-click or double-click opens
 * the toolkit's temporary text input over the same rectangle and id; both paths write through one
 * accessor, bounded by MAX_FORCE_MIN and MAX_FORCE_MAX. Pure helpers compute colours, points, text
 * and bar widths apart from drawing.
 */
#include "widgets/channel_widgets.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/fonts.hpp"
#include "app/theme.hpp"
#include "config/builtin.hpp"
#include "widgets/number_conversion.hpp"

namespace quarven {

// ---- Curve preset thumbnail ---------------------------------------------------------------

ThumbnailColors thumbnail_colors(bool selected, bool hovered, bool dark) {
    const ThemeColors colors = theme_colors(dark);
    if (selected) {
        // The accent at 20 % opacity, as it shows over the channel column's fill.
        return ThumbnailColors{accent_tint_over(colors.background), colors.accent, colors.accent};
    }
    // Unselected: the fill turns to the border colour on hover, while outline and curve keep their
    // weak colours.
    return ThumbnailColors{hovered ? colors.border : colors.background, colors.outline, colors.weak_text};
}

// Maps preset values, read as percentages, into the square less a 6 px margin: point i sits at
// i/(n-1) of the width, 100 at the top and 0 at the bottom. Example: 5 values in a 60 px inner
// square put the third at x = 30, and a value of 25 at y = 45 below the inner top.
std::vector<ImVec2> thumbnail_points(std::uint8_t preset, const ImRect& square) {
    const std::vector<std::uint32_t> values = curve_preset_points(preset);
    const ImRect inner(square.Min.x + 6.0f, square.Min.y + 6.0f, square.Max.x - 6.0f, square.Max.y - 6.0f);
    std::vector<ImVec2> points;
    points.reserve(values.size());
    // With a single value the divisor 1 keeps that point at the left edge instead of dividing by
    // zero.
    const float last = values.size() > 1 ? static_cast<float>(values.size() - 1) : 1.0f;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const float x = inner.Min.x + (static_cast<float>(i) / last) * inner.GetWidth();
        const float y = inner.Min.y + (1.0f - static_cast<float>(values[i]) / 100.0f) * inner.GetHeight();
        points.emplace_back(x, y);
    }
    return points;
}

Interaction curve_preset_thumbnail(std::uint8_t preset, bool selected) {
    // The preset number is pushed so each thumbnail gets its own id although all share one label.
    ImGui::PushID(static_cast<int>(preset));
    const ImGuiID id = ImGui::GetID("curve_preset");
    ImGui::PopID();
    const Interaction in = interact(id, ImVec2(THUMBNAIL_SIZE, THUMBNAIL_SIZE), Sense::Click);
    // An invisible thumbnail returns its interaction without drawing.
    if (!in.visible) return in;

    const ThumbnailColors c = thumbnail_colors(selected, in.hovered, visuals_dark());
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->AddRectFilled(in.rect.Min, in.rect.Max, faded(c.fill), 4.0f);
    draw->AddRect(in.rect.Min, in.rect.Max, faded(c.outline), 4.0f, 0, 1.0f);  // a 1 px stroke lies inside
    const std::vector<ImVec2> points = thumbnail_points(preset, in.rect);
    draw->AddPolyline(points.data(), static_cast<int>(points.size()), faded(c.curve), ImDrawFlags_None, 2.0f);
    return in;
}

// ---- Max force field ----------------------------------------------------------------------

namespace {

constexpr float FIELD_TEXT_SIZE = BODY_FONT_SIZE;
constexpr double MAX_FORCE_DRAG_SPEED = 1.0;  // units per pixel
constexpr const char* MAX_FORCE_FIELD_LABEL = "##max_force_field";

// The six C whitespace characters, tested directly so no locale is consulted.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trim(std::string_view text) {
    while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
    return text;
}

// The number without the unit, at most two decimals, trailing zeros dropped.
std::string number_text(float value) {
    char text[64];
    // Rounds to two decimals first. Example: 12.5 prints "12.50" and trims to "12.5"; 40.0 prints
    // "40.00", loses its zeros, then its dot, giving "40".
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
    std::string out(text);
    // Only text with a decimal point is trimmed, so digits of a text without one are never
    // stripped.
    if (out.find('.') != std::string::npos) {
        while (!out.empty() && out.back() == '0') out.pop_back();
        if (!out.empty() && out.back() == '.') out.pop_back();
    }
    // A small negative such as -0.001 prints "-0.00", trims to "-0" and is shown as "0".
    if (out == "-0") out = "0";
    return out;
}

// The field opened for typing: the toolkit's text field over the same rectangle, parsed with our
// own number rules on every change.
void edit_typed_value(const ImRect& bb, ImGuiID id, const std::function<double(std::optional<double>)>& access) {
    // Seeded from the current value, cut to at most 63 characters so the terminator fits in the
    // 64-byte buffer.
    std::string shown = number_text(static_cast<float>(access(std::nullopt)));
    char buffer[64];
    const std::size_t n = std::min(shown.size(), sizeof buffer - 1);
    shown.copy(buffer, n);
    buffer[n] = '\0';
    // Vertical padding centres the font within the field's height, never negative when the font is
    // taller.
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding,
                        ImVec2(4.0f, std::max(0.0f, (MAX_FORCE_FIELD_HEIGHT - ImGui::GetFontSize()) * 0.5f)));
    {
        // A text field being typed into, in the look of its state.
        ImGui::SetCursorScreenPos(bb.Min);
        const WidgetLook look(id, bb.GetSize(), FrameFill::TextField, widget_looks());
        // True when the text changed; each change that parses is clamped and stored at once, while
        // unparsable text leaves the value as it was.
        if (ImGui::TempInputText(bb, id, MAX_FORCE_FIELD_LABEL, buffer, static_cast<int>(sizeof buffer),
                                 ImGuiInputTextFlags_AutoSelectAll)) {
            if (const std::optional<double> typed = parse_typed_number(buffer)) {
                access(std::clamp(*typed, static_cast<double>(MAX_FORCE_MIN), static_cast<double>(MAX_FORCE_MAX)));
            }
        }
        text_cursor(id);
    }
    ImGui::PopStyleVar();
}

}  // namespace

// Captures the float by reference, so it must outlive the returned function; with no argument it
// only reads, with a number it stores it as float, and either way returns the stored value.
std::function<double(std::optional<double>)> f32_value_accessor(float& value) {
    return [&value](std::optional<double> new_value) -> double {
        if (new_value) value = static_cast<float>(*new_value);
        return static_cast<double>(value);
    };
}

std::string max_force_text(float value) { return number_text(value) + "kg"; }

// Accepts an optional "kg" unit in any letter case, with spaces around number and unit: " 42.5 Kg
// " leaves "42.5" for parse_decimal_number.
std::optional<double> parse_typed_number(std::string_view text) {
    text = trim(text);
    if (text.size() >= 2) {
        const std::string_view unit = text.substr(text.size() - 2);
        if ((unit[0] == 'k' || unit[0] == 'K') && (unit[1] == 'g' || unit[1] == 'G')) {
            text = trim(text.substr(0, text.size() - 2));
        }
    }
    return parse_decimal_number(text);
}

// The row is right-aligned: the field ends at the right edge of the available width and the badge
// sits 8 px left of it, both centred vertically in the taller of the two.
void max_force_editor(float& value) {
    const std::function<double(std::optional<double>)> access = f32_value_accessor(value);
    ImGuiContext& g = *ImGui::GetCurrentContext();
    const ImGuiIO& io = ImGui::GetIO();

    ImGui::PushID("max_force");
    FontScope font(FIELD_TEXT_SIZE);
    const ImVec2 pos = ImGui::GetCursorScreenPos();
    const float row_width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
    const ImVec2 badge_padding(8.0f, 2.0f);
    const ImVec2 badge_text = ImGui::CalcTextSize("Max Force");
    const ImVec2 badge_size(badge_text.x + 2.0f * badge_padding.x, badge_text.y + 2.0f * badge_padding.y);
    const float row_height = std::max(MAX_FORCE_FIELD_HEIGHT, badge_size.y);
    const ImVec2 field_pos(pos.x + row_width - MAX_FORCE_FIELD_WIDTH,
                           pos.y + (row_height - MAX_FORCE_FIELD_HEIGHT) * 0.5f);
    const ImVec2 badge_pos(field_pos.x - 8.0f - badge_size.x, pos.y + (row_height - badge_size.y) * 0.5f);

    ImGui::BeginGroup();

    // The badge: a plain button whose clicks are not used.
    ImGui::SetCursorScreenPos(badge_pos);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, badge_padding);
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 4.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
    const ImU32 badge_fill = IM_COL32(180, 0, 0, 255);
    ImGui::PushStyleColor(ImGuiCol_Button, badge_fill);
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, badge_fill);
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, badge_fill);
    ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(255, 255, 255, 255));
    ImGui::Button("Max Force", badge_size);
    ImGui::PopStyleColor(4);
    ImGui::PopStyleVar(3);

    // The field.
    ImGui::SetCursorScreenPos(field_pos);
    const ImVec2 field_size(MAX_FORCE_FIELD_WIDTH, MAX_FORCE_FIELD_HEIGHT);
    // The text field takes its identity from this label, so the field must use the same one.
    const ImGuiID id = ImGui::GetID(MAX_FORCE_FIELD_LABEL);
    const ImRect bb(field_pos, ImVec2(field_pos.x + field_size.x, field_pos.y + field_size.y));
    // While the text input is active it owns the field, so the drag path is skipped; ItemSize and
    // ItemAdd still reserve the rectangle.
    if (ImGui::TempInputIsActive(id)) {
        ImGui::ItemSize(field_size);
        if (ImGui::ItemAdd(bb, id)) edit_typed_value(bb, id, access);
    } else {
        const Interaction in = interact(id, field_size, Sense::Drag);
        // A press for dragging is not typing, whatever the toolkit remembers from an earlier edit
        // of this field.
        if (g.TempInputId == id) g.TempInputId = 0;
        // Opens on a click while hovered with Ctrl held, or on the second click of a double-click.
        const bool open_for_typing = in.hovered && io.MouseClicked[0] && (io.KeyCtrl || io.MouseDoubleClicked[0]);
        if (open_for_typing) {
            edit_typed_value(bb, id, access);
        } else {
            // The current value and the bounds go in; a value comes back only when a drag changed
            // it.
            if (const std::optional<double> dragged = field_drag_value(in, id, access(std::nullopt), MAX_FORCE_MIN,
                                                                       MAX_FORCE_MAX, MAX_FORCE_DRAG_SPEED)) {
                access(*dragged);
            }
            if (in.visible) {
                // The number field in the look of its state, its number in the state's text colour.
                ImDrawList* draw = ImGui::GetWindowDrawList();
                const WidgetLooks looks = widget_looks();
                const WidgetVisuals& look = looks.of(widget_state(in.hovered, in.held));
                paint_widget_frame(draw, bb, look, frame_fill(looks, look, FrameFill::Plain));
                // Read after the drag was applied, so this frame's number is shown.
                const std::string text = max_force_text(value);
                const ImVec2 size = text_size(FIELD_TEXT_SIZE, text);
                // Clipped to the field so a long number never paints over the badge or the next
                // row.
                draw->PushClipRect(bb.Min, bb.Max, true);
                draw_text(draw, FIELD_TEXT_SIZE,
                          ImVec2(bb.GetCenter().x - size.x * 0.5f, bb.GetCenter().y - size.y * 0.5f),
                          faded(look.fg_stroke.color), text);
                draw->PopClipRect();
            }
        }
    }

    // The cursor returns to the row start and a dummy claims the whole row, so layout continues
    // below it whatever the badge and field advanced.
    ImGui::SetCursorScreenPos(pos);
    ImGui::Dummy(ImVec2(row_width, row_height));
    ImGui::EndGroup();
    ImGui::PopID();
}

// ---- Input level bar ----------------------------------------------------------------------

namespace {
// NaN maps to 0; every other value is clamped to 0..1.
float unit_fraction(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }
}  // namespace

// Example: 0.125 becomes 12.5 and prints "12%"; 1.7 is clamped to 1 and prints "100%".
std::string input_level_text(float first) {
    const float percent = unit_fraction(first) * 100.0f;
    char text[16];
    // printf rounds an exact half to the even neighbour.
    std::snprintf(text, sizeof text, "%.0f%%", static_cast<double>(percent));
    return text;
}

LevelBarGeometry input_level_geometry(float first, float second, float bar_width) {
    LevelBarGeometry g;
    g.first_width = unit_fraction(first) * bar_width;
    const float second_width = unit_fraction(second) * bar_width;
    // The second bar is kept only when wider than 1 px, else second_width stays empty and nothing
    // is drawn. Example: 0.005 of a 150 px bar is 0.75 px, so it is dropped.
    if (second_width > 1.0f) g.second_width = second_width;
    return g;
}

void input_level_header(ImU32 title_color, ImU32 value_color, float first) {
    header_row("Position", input_level_text(first), 14.0f, title_color, value_color);
}

Interaction input_level_bar(float first, float second) {
    const ThemeColors colors = current_theme_colors();
    ImGui::PushID("input_level");
    ImGui::BeginGroup();
    input_level_header(colors.title_text, colors.text, first);
    const float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
    const Interaction in = interact(ImGui::GetID("bar"), ImVec2(width, LEVEL_BAR_HEIGHT), Sense::Hover);
    if (in.visible) {
        ImDrawList* draw = ImGui::GetWindowDrawList();
        const ImRect& r = in.rect;
        constexpr float rounding = 5.0f;
        const LevelBarGeometry g = input_level_geometry(first, second, r.GetWidth());
        draw->AddRectFilled(r.Min, r.Max, faded(colors.bar_background), rounding);
        if (g.first_width > 0.0f) {
            draw->AddRectFilled(r.Min, ImVec2(r.Min.x + g.first_width, r.Max.y), faded(colors.accent), rounding);
        }
        if (g.second_width) {
            // A quarter of the height on each side of the centre makes the second bar half as
            // tall, so the first bar shows above and below it.
            const float half = r.GetHeight() * 0.25f;
            const float cy = r.GetCenter().y;
            draw->AddRectFilled(ImVec2(r.Min.x, cy - half), ImVec2(r.Min.x + *g.second_width, cy + half),
                                faded(colors.danger), rounding);
        }
    }
    ImGui::EndGroup();
    ImGui::PopID();
    return in;
}

}  // namespace quarven
