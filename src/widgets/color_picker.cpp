/*
 * Draws a colour picker that edits an sRGB byte triple in place: a hue ring with a
 * saturation/value square, a grid of R, G and B number fields plus a hex text field, and an
 * optional "Set All LEDs" checkbox. The wheel converts the bytes to linear light before computing
 * hue, saturation and value, and converts back the same way, so the square's shading and the
 * stored bytes follow one mapping. color_picker calls the wheel, then the grid, then the checkbox,
 * and each writes the colour directly, so a change made by the wheel already shows in the fields
 * in the same frame. Only one channel field can be open for typing at a time, and the shared
 * g_entry tracks it across frames.
 */
#include "widgets/color_picker.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "app/fonts.hpp"
#include "app/theme.hpp"
#include "widgets/number_conversion.hpp"
#include "widgets/widget_support.hpp"

namespace quarven {

namespace {

constexpr float PI = 3.14159265358979323846f;

// Grid sizes in pixels: a 72 x 24 field sits inside a frame 4 px wider and 2 px taller on each
// side, so each framed cell is 80 x 28.
constexpr float FIELD_WIDTH = 72.0f;
constexpr float FIELD_HEIGHT = 24.0f;
constexpr float FIELD_MARGIN_X = 4.0f;
constexpr float FIELD_MARGIN_Y = 2.0f;
constexpr float FIELD_ROUNDING = 5.0f;
constexpr float GRID_COLUMN_SPACING = 4.0f;
constexpr float GRID_ROW_SPACING = 8.0f;
constexpr float CHECKBOX_SIZE = 18.0f;
constexpr float ROW_ITEM_SPACING = 8.0f;

// The alpha is always 255; Rgb carries no alpha.
ImU32 to_u32(const Rgb& c) { return IM_COL32(c[0], c[1], c[2], 255); }

// h, s and v are taken as linear-light values, so the result goes through sRGB encoding just as a
// stored colour does.
ImU32 hsv_color(float h, float s, float v) { return to_u32(rgb_from_hsv(Hsv{h, s, v})); }

// Takes the area [start, start + size) from the layout, whatever was drawn in it.
void reserve_area(ImVec2 start, ImVec2 size) {
    ImGui::SetCursorScreenPos(start);
    // Dummy moves the layout cursor past the area, so later items start below it no matter how the
    // drawing inside moved the cursor.
    ImGui::Dummy(size);
}

// The colour of the frame around each value widget.
ImU32 field_frame_fill() { return current_theme_colors().track; }

// Returns -1 for anything that is not a hexadecimal digit, which parse_hex_pair uses to reject the
// pair.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Two bytes as an unsigned hexadecimal number ("+F" reads as 15); anything else is 0. Bytes of
// a multi-byte character are never digits, so a pair holding or cutting one gives 0 as well.
std::uint8_t parse_hex_pair(char a, char b) {
    const int hi = hex_digit(a);
    const int lo = hex_digit(b);
    if (hi >= 0 && lo >= 0) return static_cast<std::uint8_t>(hi * 16 + lo);
    // A leading '+' counts as a zero high digit, so "+F" gives 15, but "F+" gives 0 because the
    // low byte is not a digit.
    if (a == '+' && lo >= 0) return static_cast<std::uint8_t>(lo);
    return 0;
}

// Both the main and the keypad Enter count; the false argument ignores key repeat, so only the
// first press registers.
bool enter_pressed() {
    return ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
           ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false);
}

bool escape_pressed() { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false); }

}  // namespace

// ---- Colour maths --------------------------------------------------------------------------

float srgb_decode(std::uint8_t c) {
    // Piecewise sRGB curve: byte 128 gives v = 0.502, which lies above the linear segment, so the
    // result is ((0.502 + 0.055) / 1.055)^2.4, about 0.216.
    const float v = static_cast<float>(c) / 255.0f;
    return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
}

std::uint8_t srgb_encode(float linear) {
    // Inverse of srgb_decode: 0.216 encodes to about 0.502, and 0.502 * 255 rounds back to 128.
    const float v = linear <= 0.0031308f ? 12.92f * linear : 1.055f * std::pow(linear, 1.0f / 2.4f) - 0.055f;
    const float scaled = std::round(v * 255.0f);
    // The comparison is false for NaN as well as for zero or less, so all of these clamp to 0.
    if (!(scaled > 0.0f)) return 0;  // also not-a-number
    if (scaled >= 255.0f) return 255;
    return static_cast<std::uint8_t>(scaled);
}

Hsv hsv_from_linear(LinearRgb c) {
    const float max = std::max({c.r, c.g, c.b});
    const float min = std::min({c.r, c.g, c.b});
    Hsv out;
    out.v = max;
    // 1 - min/max equals (max - min)/max; black has max 0 and is given saturation 0 instead of a
    // division by zero.
    out.s = max == 0.0f ? 0.0f : 1.0f - min / max;
    // Greys, black included, have no hue and get 0.
    if (max == min) {
        out.h = 0.0f;
        return out;
    }
    // Dividing by six times the range puts each sextant's offset in units of a full turn, so red
    // dominant gives a value in [-1/6, 1/6].
    const float d = 6.0f * (max - min);
    float h;
    if (max == c.r) {
        h = (c.g - c.b) / d;
    } else if (max == c.g) {
        h = (c.b - c.r) / d + 1.0f / 3.0f;
    } else {
        h = (c.r - c.g) / d + 2.0f / 3.0f;
    }
    // Wraps a negative hue into [0, 1): a red with more blue than green, h = -0.1, becomes 0.9.
    const float wrapped = h + 1.0f;
    out.h = wrapped - std::floor(wrapped);
    return out;
}

LinearRgb linear_from_hsv(Hsv hsv) {
    // Hue is cut into six sectors. The fmod and the +6 correction keep any hue in range: h = 1.0
    // gives sector 0, and h = -0.1 gives h6 = -0.6, floor -1, sector 5 with f = 0.4.
    const float h6 = 6.0f * hsv.h;
    const float fl = std::floor(h6);
    const float f = h6 - fl;
    int i = static_cast<int>(std::fmod(fl, 6.0f));
    if (i < 0) i += 6;
    const float v = hsv.v;
    const float p = v * (1.0f - hsv.s);
    const float q = v * (1.0f - f * hsv.s);
    const float t = v * (1.0f - (1.0f - f) * hsv.s);
    // In each sector one channel is v, one is p (the minimum), and the third rises (t) or falls
    // (q) with f; sector 5 falls to the default.
    switch (i) {
        case 0: return {v, t, p};
        case 1: return {q, v, p};
        case 2: return {p, v, t};
        case 3: return {p, q, v};
        case 4: return {t, p, v};
        default: return {v, p, q};
    }
}

Hsv hsv_from_rgb(const Rgb& color) {
    return hsv_from_linear(LinearRgb{srgb_decode(color[0]), srgb_decode(color[1]), srgb_decode(color[2])});
}

Rgb rgb_from_hsv(Hsv hsv) {
    const LinearRgb l = linear_from_hsv(hsv);
    return Rgb{srgb_encode(l.r), srgb_encode(l.g), srgb_encode(l.b)};
}

// ---- Wheel geometry ------------------------------------------------------------------------

Hsv wheel_apply(ImVec2 p, ImVec2 c, Hsv hsv) {
    // Beyond WHEEL_HUE_ZONE from the centre the pointer sets only the hue; inside it, it sets only
    // saturation and value. The other components come from the hsv passed in.
    const float dx = p.x - c.x;
    const float dy = p.y - c.y;
    if (std::sqrt(dx * dx + dy * dy) > WHEEL_HUE_ZONE) {
        // Screen y grows downward, so the hue grows clockwise on screen: a pointer straight below
        // the centre gives atan2 = pi/2, so h = 0.25.
        float h = std::atan2(dy, dx) / (2.0f * PI);
        if (h < 0.0f) h += 1.0f;
        if (h >= 1.0f) h = 0.0f;  // -0.0000001 + 1 can round up to 1
        hsv.h = h;
        return hsv;
    }
    const float left = c.x - WHEEL_SQUARE_HALF;
    const float top = c.y - WHEEL_SQUARE_HALF;
    // Clamping maps a pointer between the square and the ring onto the square's nearest edge.
    const float x = std::clamp(p.x, left, left + WHEEL_SQUARE_SIDE);
    const float y = std::clamp(p.y, top, top + WHEEL_SQUARE_SIDE);
    hsv.s = (x - left) / WHEEL_SQUARE_SIDE;
    // The top row has value 1 and the bottom row value 0, hence the inversion of screen y.
    hsv.v = 1.0f - (y - top) / WHEEL_SQUARE_SIDE;
    return hsv;
}

ImVec2 hue_marker_position(ImVec2 c, float h) {
    // Uses the same angle convention as wheel_apply, so the marker sits in the direction where the
    // pointer picked the hue.
    const float a = 2.0f * PI * h;
    return ImVec2(c.x + WHEEL_HUE_MARKER_DISTANCE * std::cos(a), c.y + WHEEL_HUE_MARKER_DISTANCE * std::sin(a));
}

// Inverse of the square mapping in wheel_apply: s = 0 is the left edge, and v = 1 is the top.
ImVec2 sv_marker_position(ImVec2 c, float s, float v) {
    const float left = c.x - WHEEL_SQUARE_HALF;
    const float bottom = c.y + WHEEL_SQUARE_HALF;
    return ImVec2(left + s * WHEEL_SQUARE_SIDE, bottom - v * WHEEL_SQUARE_SIDE);
}

// ---- Text of the fields --------------------------------------------------------------------

std::string hex_field_text(const Rgb& color) {
    // Eight bytes hold '#', six digits and the terminator exactly; each byte prints as two digits.
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", color[0], color[1], color[2]);
    return buf;
}

Rgb parse_hex_field(std::string_view text) {
    while (!text.empty() && text.front() == '#') text.remove_prefix(1);
    // Fewer than six characters give black, so "#FFF" is black. Seven characters, or nine or more,
    // use the first six and ignore the rest.
    if (text.size() < 6) return Rgb{0, 0, 0};
    if (text.size() == 8) text.remove_prefix(2);  // eight digits: the first pair is alpha
    return Rgb{parse_hex_pair(text[0], text[1]), parse_hex_pair(text[2], text[3]), parse_hex_pair(text[4], text[5])};
}

// Without a new value this only reads the byte. Otherwise NaN and values of 0 or less store 0,
// values of 255 or more store 255, and anything between is truncated: 12.9 stores 12. The stored
// byte is returned.
double u8_value_accessor(std::uint8_t& byte, std::optional<double> new_value) {
    if (!new_value) return byte;
    const double v = *new_value;
    std::uint8_t stored;
    if (std::isnan(v) || v <= 0.0) {
        stored = 0;
    } else if (v >= 255.0) {
        stored = 255;
    } else {
        stored = static_cast<std::uint8_t>(std::trunc(v));
    }
    byte = stored;
    return stored;
}

std::string channel_value_formatter(double value) {
    // nearbyint follows the default rounding mode: to nearest, halves to even.
    const double r = std::nearbyint(value);
    char buf[64];
    // -0.0 compares equal to 0.0 and is replaced, so -0.3 shows as "0", not "-0". Halves round to
    // even: 12.5 shows "12" and 13.5 shows "14".
    std::snprintf(buf, sizeof buf, "%.0f", r == 0.0 ? 0.0 : r);
    return buf;
}

std::optional<double> channel_value_parser(std::string_view text) { return parse_decimal_number(text); }

// ---- Widgets -------------------------------------------------------------------------------

namespace {

// The hue ring as one mesh. Neighbouring segments share their edge exactly (same angle, same
// vertices' positions), so nothing of the background shows between them; only the ring's outer
// and inner circles get the anti-aliasing fringe that ImGui gives filled shapes.
void paint_hue_ring(ImDrawList* dl, ImVec2 c) {
    // The fringe width is used only when anti-aliased fill is on. Otherwise each pair of radii
    // coincides and the fringe bands have no area.
    const float fringe = (dl->Flags & ImDrawListFlags_AntiAliasedFill) != 0 ? dl->_FringeScale : 0.0f;
    // From the outside in: the outer fringe's edge, the solid band, the inner fringe's edge.
    const float radii[4] = {WHEEL_RING_OUTER + fringe * 0.5f, WHEEL_RING_OUTER - fringe * 0.5f,
                            WHEEL_RING_INNER + fringe * 0.5f, WHEEL_RING_INNER - fringe * 0.5f};
    // Three quads per segment: the outer fringe, the solid band and the inner fringe.
    constexpr int BANDS = 3;
    const ImVec2 uv = dl->_Data->TexUvWhitePixel;
    // Per segment there are 4 radii at 2 angles, giving 8 vertices, and 3 bands of 2 triangles,
    // giving 18 indices. The loops below write exactly the reserved counts.
    dl->PrimReserve(WHEEL_RING_SEGMENTS * BANDS * 6, WHEEL_RING_SEGMENTS * 8);
    for (int i = 0; i < WHEEL_RING_SEGMENTS; ++i) {
        // The last segment ends at angle 0 itself, not at a rounded 2 pi.
        const float a0 = 2.0f * PI * static_cast<float>(i) / WHEEL_RING_SEGMENTS;
        const float a1 = 2.0f * PI * static_cast<float>((i + 1) % WHEEL_RING_SEGMENTS) / WHEEL_RING_SEGMENTS;
        const ImVec2 d0(std::cos(a0), std::sin(a0));
        const ImVec2 d1(std::cos(a1), std::sin(a1));
        // Each segment is filled with the hue at its middle angle, in the same clockwise direction
        // that wheel_apply reads.
        const ImU32 colour = hsv_color((static_cast<float>(i) + 0.5f) / WHEEL_RING_SEGMENTS, 1.0f, 1.0f);
        // The same colour at zero alpha sits on the fringes' outer edges, so each fringe fades
        // from the ring colour to transparent.
        const ImU32 clear = colour & ~IM_COL32_A_MASK;
        // Vertices go in pairs by radius: index first + 2k is at angle a0 on radius k, and first +
        // 2k + 1 is at angle a1.
        const auto first = static_cast<ImDrawIdx>(dl->_VtxCurrentIdx);
        for (int k = 0; k < 4; ++k) {
            const ImU32 col = k == 0 || k == 3 ? clear : colour;
            dl->PrimWriteVtx(ImVec2(c.x + radii[k] * d0.x, c.y + radii[k] * d0.y), uv, col);
            dl->PrimWriteVtx(ImVec2(c.x + radii[k] * d1.x, c.y + radii[k] * d1.y), uv, col);
        }
        for (int band = 0; band < BANDS; ++band) {
            // Band b spans radii b and b + 1: vertices a and a + 1 on the outer radius, a + 2 and
            // a + 3 on the inner one, split into two triangles.
            const auto a = static_cast<ImDrawIdx>(first + 2 * band);
            dl->PrimWriteIdx(a);
            dl->PrimWriteIdx(static_cast<ImDrawIdx>(a + 1));
            dl->PrimWriteIdx(static_cast<ImDrawIdx>(a + 3));
            dl->PrimWriteIdx(a);
            dl->PrimWriteIdx(static_cast<ImDrawIdx>(a + 3));
            dl->PrimWriteIdx(static_cast<ImDrawIdx>(a + 2));
        }
    }
}

}  // namespace

void color_wheel(Rgb& color) {
    ImGui::PushID("color_wheel");
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    // Clicks with the primary button and drags with any button.
    const Interaction response = interact(ImGui::GetID("##wheel"), ImVec2(WHEEL_SIZE, WHEEL_SIZE), Sense::Drag);
    const bool clicked = response.clicked;
    const bool dragged = response.dragged;

    const ImVec2 c(origin.x + WHEEL_SIZE / 2.0f, origin.y + WHEEL_SIZE / 2.0f);
    // The wheel keeps no HSV between frames; it is rebuilt from the bytes each frame, so for a
    // grey the hue marker sits at hue 0.
    const Hsv start = hsv_from_rgb(color);
    Hsv hsv = start;
    if ((clicked || dragged) && response.pointer) {
        hsv = wheel_apply(*response.pointer, c, hsv);
    }

    ImDrawList* dl = ImGui::GetWindowDrawList();
    // The ring is drawn first, then the square and the markers over it.
    paint_hue_ring(dl, c);
    // Saturation/value square.
    const float left = c.x - WHEEL_SQUARE_HALF;
    const float top = c.y - WHEEL_SQUARE_HALF;
    const float cell = WHEEL_SQUARE_SIDE / WHEEL_SQUARE_CELLS;
    for (int i = 0; i < WHEEL_SQUARE_CELLS; ++i) {
        for (int j = 0; j < WHEEL_SQUARE_CELLS; ++j) {
            const ImVec2 a(left + static_cast<float>(j) * cell, top + static_cast<float>(i) * cell);
            // Each cell reaches half a pixel into its neighbours so no gaps appear between cells;
            // the colour is sampled at the cell's centre.
            const ImVec2 b(a.x + cell + 0.5f, a.y + cell + 0.5f);
            const float s = std::min((static_cast<float>(j) + 0.5f) / WHEEL_SQUARE_CELLS, 1.0f);
            const float v = 1.0f - (static_cast<float>(i) + 0.5f) / WHEEL_SQUARE_CELLS;
            dl->AddRectFilled(a, b, hsv_color(hsv.h, s, v));
        }
    }
    // Markers.
    const ImVec2 hue_marker = hue_marker_position(c, hsv.h);
    dl->AddCircleFilled(hue_marker, WHEEL_MARKER_RADIUS, IM_COL32(255, 255, 255, 255));
    dl->AddCircle(hue_marker, WHEEL_MARKER_RADIUS, IM_COL32(0, 0, 0, 255), 0, 2.0f);
    const ImVec2 sv_marker = sv_marker_position(c, hsv.s, hsv.v);
    // The marker's fill contrasts with the square beneath it: white on dark colours (value below
    // half), black on light ones.
    dl->AddCircleFilled(sv_marker, WHEEL_MARKER_RADIUS,
                        hsv.v < 0.5f ? IM_COL32(255, 255, 255, 255) : IM_COL32(0, 0, 0, 255));
    dl->AddCircle(sv_marker, WHEEL_MARKER_RADIUS, IM_COL32(255, 255, 255, 255), 0, 1.0f);

    // Write back only what the pointer changed (a comparison with not-a-number counts as a change).
    const bool same = hsv.h == start.h && hsv.s == start.s && hsv.v == start.v;
    if (!same) {
        // NaN passes through as it is; any other saturation is limited to 0 to 1 before encoding.
        hsv.s = std::isnan(hsv.s) ? hsv.s : std::clamp(hsv.s, 0.0f, 1.0f);
        color = rgb_from_hsv(hsv);
    }
    ImGui::PopID();
}

namespace {

// The field being typed into: at most one at a time.
struct ChannelTextEntry {
    // The ImGui ID of the open entry field; 0 means no field is open.
    ImGuiID id = 0;
    int frames_waiting = 0;  // frames since the entry was opened and the text field not yet active
    // Set once the text field has been active, which marks that a later deactivation is the user
    // leaving it.
    bool active_seen = false;
    // The typed text, kept here because the input buffer is rebuilt every frame.
    std::string text;
};
// Opening a field replaces this single entry, so any other open field closes.
ChannelTextEntry g_entry;

// Handed to the callback through UserData, so edits reach the caller's colour.
struct HexCallbackState {
    Rgb* color = nullptr;
};

int hex_field_callback(ImGuiInputTextCallbackData* data) {
    auto* state = static_cast<HexCallbackState*>(data->UserData);
    // Each edit is parsed at once, so the colour follows the typing; an incomplete text such as
    // "#12" reads as black.
    if (data->EventFlag == ImGuiInputTextFlags_CallbackEdit) {
        *state->color = parse_hex_field(std::string_view(data->Buf, static_cast<std::size_t>(data->BufTextLen)));
    } else if (data->EventFlag == ImGuiInputTextFlags_CallbackAlways) {
        // Without an edit in this frame the text is the colour's, made afresh; only the
        // cursor and the selection are kept.
        const std::string fresh = hex_field_text(*state->color);
        // The text is replaced when it differs from the colour's own text. A typed "#ff0000", for
        // example, becomes "#FF0000".
        if (std::string_view(data->Buf, static_cast<std::size_t>(data->BufTextLen)) != fresh) {
            const int cursor = data->CursorPos;
            const int sel_start = data->SelectionStart;
            const int sel_end = data->SelectionEnd;
            data->DeleteChars(0, data->BufTextLen);
            data->InsertChars(0, fresh.c_str(), fresh.c_str() + fresh.size());
            const int len = data->BufTextLen;
            // The fresh text may be shorter than the old one, so cursor and selection are limited
            // to its length.
            data->CursorPos = std::clamp(cursor, 0, len);
            data->SelectionStart = std::clamp(sel_start, 0, len);
            data->SelectionEnd = std::clamp(sel_end, 0, len);
        }
    }
    return 0;
}

void hex_field(Rgb& color) {
    char buf[64];
    const std::string fresh = hex_field_text(color);
    // The buffer starts from the colour's text each frame; 64 bytes leave room for longer typed
    // text than the 7 characters.
    std::snprintf(buf, sizeof buf, "%s", fresh.c_str());
    HexCallbackState state{&color};
    const ImGuiID id = ImGui::GetID("##hex");
    {
        const WidgetLook look(id, ImVec2(FIELD_WIDTH, ImGui::GetFrameHeight()), FrameFill::TextField, widget_looks());
        ImGui::SetNextItemWidth(FIELD_WIDTH);
        ImGui::InputText("##hex", buf, sizeof buf,
                         ImGuiInputTextFlags_CallbackAlways | ImGuiInputTextFlags_CallbackEdit, hex_field_callback,
                         &state);
        text_cursor(id);
    }
    // Leaving the field with Enter parses the final text once more into the colour.
    if (ImGui::IsItemDeactivated() && enter_pressed()) {
        color = parse_hex_field(buf);
    }
}

// A framed cell of the value grid: the frame's fill, then the widget inside its margins.
// The frame and the widget lie on whole pixels, so their edges are crisp rows and columns.
template <typename Widget>
void framed_field(Widget&& widget) {
    const ImVec2 size(FIELD_WIDTH + 2 * FIELD_MARGIN_X, FIELD_HEIGHT + 2 * FIELD_MARGIN_Y);
    const ImVec2 cursor = ImGui::GetCursorScreenPos();
    // Rounding to whole pixels keeps the frame's and the widget's edges crisp.
    const ImVec2 pos(std::round(cursor.x), std::round(cursor.y));
    ImGui::GetWindowDrawList()->AddRectFilled(pos, ImVec2(pos.x + size.x, pos.y + size.y), field_frame_fill(),
                                              FIELD_ROUNDING);
    ImGui::SetCursorScreenPos(ImVec2(pos.x + FIELD_MARGIN_X, pos.y + FIELD_MARGIN_Y));
    ImGui::BeginGroup();
    widget();
    ImGui::EndGroup();
    // The layout advances by exactly the frame's size, whatever the widget inside reserved.
    reserve_area(pos, size);
}

}  // namespace

void rgb_channel_drag(Rgb& color, int channel) {
    if (channel < 0 || channel > 2) throw std::out_of_range("colour channel index out of range");
    // A reference into the caller's colour, so every store changes it directly.
    std::uint8_t& byte = color[static_cast<std::size_t>(channel)];
    ImGui::PushID(channel);
    const ImGuiID entry_id = ImGui::GetID("##entry");
    const ImVec2 pos = ImGui::GetCursorScreenPos();
    const ImVec2 size(FIELD_WIDTH, FIELD_HEIGHT);
    // Vertical padding that makes the frame height equal the field height: with a 16 px font, (24
    // - 16) / 2 = 4 px.
    const float pad_y = std::max(0.0f, (FIELD_HEIGHT - ImGui::GetFontSize()) / 2.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(ImGui::GetStyle().FramePadding.x, pad_y));

    if (g_entry.id == entry_id) {
        // Text entry: typed text is read by the channel parser when the field is left
        // (Enter or a click elsewhere); Escape or unreadable text keeps the old value.
        if (g_entry.frames_waiting == 0) ImGui::SetKeyboardFocusHere();
        char buf[64];
        std::snprintf(buf, sizeof buf, "%s", g_entry.text.c_str());
        {
            const WidgetLook look(entry_id, ImVec2(FIELD_WIDTH, ImGui::GetFrameHeight()), FrameFill::TextField,
                                  widget_looks());
            ImGui::SetNextItemWidth(FIELD_WIDTH);
            ImGui::InputText("##entry", buf, sizeof buf, ImGuiInputTextFlags_AutoSelectAll);
            text_cursor(entry_id);
        }
        g_entry.text = buf;
        if (ImGui::IsItemActive()) {
            g_entry.active_seen = true;
        } else if (g_entry.active_seen || ++g_entry.frames_waiting > 2) {
            if (g_entry.active_seen && !escape_pressed()) {
                if (const auto parsed = channel_value_parser(g_entry.text)) {
                    // The value is limited to 0 to 255 and then truncated by the accessor: typing
                    // 300 stores 255, and 12.7 stores 12.
                    u8_value_accessor(byte, std::clamp(*parsed, 0.0, 255.0));
                }
            }
            // Resetting the entry closes the field; the next frame draws the drag field again.
            g_entry = ChannelTextEntry{};
        }
    } else {
        // Drag: one unit per pixel from the first pixel, whole numbers, 0 to 255 (the number
        // field's drag, as the max force field's); the number is drawn by the channel formatter.
        const ImGuiID drag_id = ImGui::GetID("##drag");
        const Interaction in = interact(drag_id, size, Sense::Drag);
        if (const std::optional<double> dragged =
                field_drag_value(in, drag_id, u8_value_accessor(byte, std::nullopt), 0.0, 255.0)) {
            // The dragged value is stored through the accessor, so it is clamped and truncated
            // like a typed one.
            u8_value_accessor(byte, *dragged);
        }
        // A click without a drag opens the field for typing.
        if (in.clicked) {
            g_entry = ChannelTextEntry{};
            g_entry.id = entry_id;
            // The field opens with the current number as its text; AutoSelectAll selects it, so
            // typing replaces it.
            g_entry.text = channel_value_formatter(u8_value_accessor(byte, std::nullopt));
        }
        const WidgetLooks looks = widget_looks();
        const WidgetVisuals& look = looks.of(widget_state(in.hovered, in.held));
        if (in.visible) {
            paint_widget_frame(ImGui::GetWindowDrawList(), in.rect, look, frame_fill(looks, look, FrameFill::Plain));
        }
        // The number is centred in the 72 x 24 rectangle and drawn in a faded version of the
        // state's foreground colour.
        const std::string text = channel_value_formatter(u8_value_accessor(byte, std::nullopt));
        const ImVec2 text_size = ImGui::CalcTextSize(text.c_str());
        ImGui::GetWindowDrawList()->AddText(
            ImVec2(pos.x + (size.x - text_size.x) / 2.0f, pos.y + (size.y - text_size.y) / 2.0f),
            faded(look.fg_stroke.color), text.c_str());
    }
    ImGui::PopStyleVar();
    ImGui::PopID();
    // Both branches advance the layout by the same 72 x 24 area.
    reserve_area(pos, size);
}

void color_value_rows(Rgb& color) {
    static const char* const labels[4] = {"R", "G", "B", "Hex"};
    float label_width = 0.0f;
    // The widest label sets the label column, so all four fields line up.
    for (const char* label : labels) label_width = std::max(label_width, ImGui::CalcTextSize(label).x);
    const float row_height = FIELD_HEIGHT + 2 * FIELD_MARGIN_Y;
    const float pad_y = std::max(0.0f, (FIELD_HEIGHT - ImGui::GetFontSize()) / 2.0f);

    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0.0f, 0.0f));
    const ImVec2 start = ImGui::GetCursorScreenPos();
    float y = start.y;
    for (int row = 0; row < 4; ++row) {
        // Each label is centred vertically in its 28 px row.
        ImGui::SetCursorScreenPos(ImVec2(start.x, y + (row_height - ImGui::GetTextLineHeight()) / 2.0f));
        ImGui::TextUnformatted(labels[row]);
        ImGui::SetCursorScreenPos(ImVec2(start.x + label_width + GRID_COLUMN_SPACING, y));
        if (row < 3) {
            framed_field([&] { rgb_channel_drag(color, row); });
        } else {
            framed_field([&] {
                ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(ImGui::GetStyle().FramePadding.x, pad_y));
                hex_field(color);
                ImGui::PopStyleVar();
            });
        }
        // Rows are 28 px, with 8 px gaps after the first three, so the grid is 4 * 28 + 3 * 8 =
        // 136 px tall.
        y += row_height + (row < 3 ? GRID_ROW_SPACING : 0.0f);
    }
    // Width: the label column, a 4 px gap and the 80 px framed cell.
    const float width = label_width + GRID_COLUMN_SPACING + FIELD_WIDTH + 2 * FIELD_MARGIN_X;
    reserve_area(start, ImVec2(width, y - start.y));
    ImGui::PopStyleVar();
}

void color_value_grid(Rgb& color) {
    ImGui::PushID("color_values");
    // Grouping makes the grid one item for the layout around it.
    ImGui::BeginGroup();
    color_value_rows(color);
    ImGui::EndGroup();
    ImGui::PopID();
}

void set_all_leds_checkbox(bool& flag) {
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0.0f, 0.0f));
    const ImVec2 start = ImGui::GetCursorScreenPos();
    const char* label = "Set All LEDs";
    const ImVec2 label_size = ImGui::CalcTextSize(label);
    const float row_height = std::max(CHECKBOX_SIZE, label_size.y);
    ImGui::SetCursorScreenPos(ImVec2(start.x, start.y + (row_height - label_size.y) / 2.0f));
    ImGui::TextUnformatted(label);
    // Padding that makes the checkbox frame height equal CHECKBOX_SIZE: with a 16 px font, (18 -
    // 16) / 2 = 1 px.
    const float pad = std::max(0.0f, (CHECKBOX_SIZE - ImGui::GetFontSize()) / 2.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(pad, pad));
    ImGui::SetCursorScreenPos(
        ImVec2(start.x + label_size.x + ROW_ITEM_SPACING, start.y + (row_height - CHECKBOX_SIZE) / 2.0f));
    {
        // The box and its check mark follow the box's state.
        const float box = ImGui::GetFrameHeight();
        const WidgetLook look(ImGui::GetID("##set_all_leds"), ImVec2(box, box), FrameFill::Plain, widget_looks());
        ImGui::Checkbox("##set_all_leds", &flag);
    }
    ImGui::PopStyleVar();
    // The row advances by label, 8 px gap and the 18 px box, at the taller of the box and the
    // label.
    reserve_area(start, ImVec2(label_size.x + ROW_ITEM_SPACING + CHECKBOX_SIZE, row_height));
    ImGui::PopStyleVar();
}

// A null all_leds hides the checkbox and the 25 px gap above it. The wheel is drawn first, so its
// change is visible to the grid in the same frame.
void color_picker(Rgb& color, bool* all_leds) {
    ImGui::PushID("color_picker");
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0.0f, 0.0f));
    ImGui::BeginGroup();
    color_wheel(color);
    ImGui::Dummy(ImVec2(0.0f, 20.0f));
    color_value_grid(color);
    if (all_leds != nullptr) {
        ImGui::Dummy(ImVec2(0.0f, 25.0f));
        set_all_leds_checkbox(*all_leds);
    }
    ImGui::EndGroup();
    ImGui::PopStyleVar();
    ImGui::PopID();
}

}  // namespace quarven
