#include "widgets/color_picker.hpp"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <string>

#include "headless_gui.hpp"
#include "app/theme.hpp"
#include "widget_text.hpp"

namespace quarven {
namespace {

using testing::HeadlessGui;

// ---- Colour maths --------------------------------------------------------------------------

TEST(ColorMath, SrgbTransferRoundTripsEveryByte) {
    for (int c = 0; c < 256; ++c) {
        EXPECT_EQ(srgb_encode(srgb_decode(static_cast<std::uint8_t>(c))), c) << c;
    }
    EXPECT_EQ(srgb_encode(-1.0f), 0);
    EXPECT_EQ(srgb_encode(2.0f), 255);
    EXPECT_EQ(srgb_encode(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_NEAR(srgb_decode(128), 0.2158605f, 1e-6f);
}

TEST(ColorMath, HsvOverLinearLightRoundTripsColours) {
    for (int r = 0; r < 256; r += 5) {
        for (int g = 0; g < 256; g += 5) {
            for (int b = 0; b < 256; b += 5) {
                const Rgb c{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b)};
                ASSERT_EQ(rgb_from_hsv(hsv_from_rgb(c)), c) << r << "," << g << "," << b;
            }
        }
    }
}

TEST(ColorMath, HsvOfKnownColours) {
    const Hsv red = hsv_from_rgb({255, 0, 0});
    EXPECT_FLOAT_EQ(red.h, 0.0f);
    EXPECT_FLOAT_EQ(red.s, 1.0f);
    EXPECT_FLOAT_EQ(red.v, 1.0f);
    EXPECT_NEAR(hsv_from_rgb({0, 255, 0}).h, 1.0f / 3.0f, 1e-6f);
    EXPECT_NEAR(hsv_from_rgb({0, 0, 255}).h, 2.0f / 3.0f, 1e-6f);
    // Magenta-red side: negative raw hue wraps into [0, 1).
    EXPECT_NEAR(hsv_from_rgb({255, 0, 128}).h, 1.0f - srgb_decode(128) / 6.0f, 1e-6f);
    const Hsv grey = hsv_from_rgb({128, 128, 128});
    EXPECT_EQ(grey.h, 0.0f);
    EXPECT_EQ(grey.s, 0.0f);
    EXPECT_EQ(hsv_from_rgb({0, 0, 0}).s, 0.0f);
    // Sectors of the way back.
    EXPECT_EQ(rgb_from_hsv({0.5f, 1.0f, 1.0f}), (Rgb{0, 255, 255}));
    EXPECT_EQ(rgb_from_hsv({5.0f / 6.0f, 1.0f, 1.0f}), (Rgb{255, 0, 255}));
    EXPECT_EQ(rgb_from_hsv({0.0f, 0.0f, 1.0f}), (Rgb{255, 255, 255}));
}

// ---- Wheel geometry ------------------------------------------------------------------------

TEST(ColorWheel, RingAndSquarePositions) {
    const ImVec2 c(105, 105);
    const Hsv start{0.4f, 0.5f, 0.5f};
    EXPECT_FLOAT_EQ(wheel_apply({c.x + 90, c.y}, c, start).h, 0.0f);   // 3 o'clock: red
    EXPECT_FLOAT_EQ(wheel_apply({c.x, c.y + 90}, c, start).h, 0.25f);  // below
    EXPECT_FLOAT_EQ(wheel_apply({c.x, c.y - 90}, c, start).h, 0.75f);  // above
    EXPECT_FLOAT_EQ(wheel_apply({c.x + 90, c.y - 0.0001f}, c, start).h < 1.0f, true);
    EXPECT_FLOAT_EQ(wheel_apply({c.x, c.y + 90}, c, start).s, 0.5f);  // the ring keeps S and V

    const Hsv top_left = wheel_apply({c.x - 42.42f, c.y - 42.42f}, c, start);
    EXPECT_FLOAT_EQ(top_left.s, 0.0f);
    EXPECT_FLOAT_EQ(top_left.v, 1.0f);
    EXPECT_FLOAT_EQ(top_left.h, 0.4f);
    EXPECT_EQ(rgb_from_hsv(top_left), (Rgb{255, 255, 255}));
    const Hsv bottom_right = wheel_apply({c.x + 42.42f, c.y + 42.42f}, c, start);
    EXPECT_FLOAT_EQ(bottom_right.s, 1.0f);
    EXPECT_FLOAT_EQ(bottom_right.v, 0.0f);
    EXPECT_EQ(rgb_from_hsv(bottom_right), (Rgb{0, 0, 0}));
    // Between the square and the 73 px circle: the nearest point of the square's edge.
    const Hsv outside = wheel_apply({c.x + 60, c.y}, c, start);
    EXPECT_FLOAT_EQ(outside.s, 1.0f);
    EXPECT_NEAR(outside.v, 0.5f, 1e-6f);
    // Exactly 73 px away still acts on the square; a little farther picks the hue.
    EXPECT_FLOAT_EQ(wheel_apply({c.x + 73, c.y}, c, start).h, 0.4f);
    EXPECT_FLOAT_EQ(wheel_apply({c.x + 73.1f, c.y}, c, start).h, 0.0f);
}

TEST(ColorWheel, MarkerPositionsRoundTripThroughTheWheelAndTheHexField) {
    const ImVec2 c(300, 200);
    const Rgb colours[] = {{148, 0, 211}, {255, 0, 0}, {0, 128, 255}, {18, 200, 77}, {250, 250, 1}, {1, 2, 3}};
    for (const Rgb& colour : colours) {
        const Hsv hsv = hsv_from_rgb(colour);
        // Pointer on the hue marker, then on the saturation/value marker.
        Hsv picked = wheel_apply(hue_marker_position(c, hsv.h), c, Hsv{0.0f, hsv.s, hsv.v});
        picked = wheel_apply(sv_marker_position(c, hsv.s, hsv.v), c, picked);
        const Rgb result = rgb_from_hsv(picked);
        EXPECT_EQ(result, colour);
        EXPECT_EQ(parse_hex_field(hex_field_text(result)), colour);
    }
}

// ---- Text of the fields --------------------------------------------------------------------

TEST(ColorFields, HexTextIsUpperCase) {
    EXPECT_EQ(hex_field_text({148, 0, 211}), "#9400D3");
    EXPECT_EQ(hex_field_text({0, 10, 255}), "#000AFF");
}

TEST(ColorFields, HexFieldParsing) {
    struct Case {
        std::string text;
        Rgb expected;
    };
    const Case cases[] = {
        {"#9400D3", {0x94, 0x00, 0xD3}},
        {"9400d3", {0x94, 0x00, 0xD3}},
        {"##1a2B3c", {0x1A, 0x2B, 0x3C}},
        {"#FF00FF80", {0x00, 0xFF, 0x80}},  // eight digits: alpha first
        {"#9400D", {0, 0, 0}},              // five digits: black
        {"", {0, 0, 0}},
        {"#", {0, 0, 0}},
        {"#1234567", {0x12, 0x34, 0x56}},    // seven: the rest ignored
        {"#123456789", {0x12, 0x34, 0x56}},  // nine and more: the first six
        {"#+F+F+F", {15, 15, 15}},
        {"#GG8000", {0, 0x80, 0}},
        {"#-18000", {0, 0x80, 0}},
        {"#\xC3\xA9"
         "12345",
         {0, 0x12, 0x34}},  // a whole multi-byte character in a pair
        {"#1\xC3\xA9"
         "2345",
         {0, 0, 0x34}},  // pairs that cut one
        {"# 12345", {0, 0x23, 0x45}},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_hex_field(c.text), c.expected) << c.text;
}

TEST(ColorFields, ChannelAccessorLimitsAndTruncates) {
    std::uint8_t byte = 7;
    EXPECT_EQ(u8_value_accessor(byte, std::nullopt), 7.0);
    EXPECT_EQ(u8_value_accessor(byte, 300.0), 255.0);
    EXPECT_EQ(byte, 255);
    EXPECT_EQ(u8_value_accessor(byte, -5.0), 0.0);
    EXPECT_EQ(byte, 0);
    EXPECT_EQ(u8_value_accessor(byte, 12.7), 12.0);
    EXPECT_EQ(byte, 12);
    EXPECT_EQ(u8_value_accessor(byte, std::numeric_limits<double>::quiet_NaN()), 0.0);
    EXPECT_EQ(u8_value_accessor(byte, std::numeric_limits<double>::infinity()), 255.0);
}

TEST(ColorFields, ChannelFormatterRoundsHalvesToEven) {
    EXPECT_EQ(channel_value_formatter(12.0), "12");
    EXPECT_EQ(channel_value_formatter(12.5), "12");
    EXPECT_EQ(channel_value_formatter(13.5), "14");
    EXPECT_EQ(channel_value_formatter(254.6), "255");
    EXPECT_EQ(channel_value_formatter(-0.4), "0");
}

TEST(ColorFields, ChannelParserTable) {
    struct Case {
        std::string text;
        std::optional<double> expected;
    };
    const Case cases[] = {
        {"12", 12.0},           {"12.7", 12.7},        {"+5", 5.0},           {"-5", -5.0},
        {"1e2", 100.0},         {"2.5E-1", 0.25},      {".5", 0.5},           {"5.", 5.0},
        {"", std::nullopt},     {" 5", std::nullopt},  {"5 ", std::nullopt},  {"*2", std::nullopt},
        {"+-5", std::nullopt},  {"++5", std::nullopt}, {"5+1", std::nullopt}, {"abc", std::nullopt},
        {"0x10", std::nullopt}, {"1e", std::nullopt},  {"+", std::nullopt},   {"nan(1)", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(channel_value_parser(c.text), c.expected) << c.text;
    EXPECT_EQ(channel_value_parser("1e999"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(channel_value_parser("-1e999"), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(channel_value_parser("1e-999"), 0.0);
    // Words are no numbers: the field keeps its value.
    for (const char* word : {"inf", "-inf", "+INF", "infinity", "Infinity", "nan", "NaN", "-nan"}) {
        EXPECT_EQ(channel_value_parser(word), std::nullopt) << word;
    }
}

// ---- The widget, driven headless -----------------------------------------------------------

class ColorPickerWidget : public ::testing::Test {
protected:
    HeadlessGui gui;
    Rgb color{148, 0, 211};
    bool all_leds = false;
    bool with_flag = true;

    void draw() {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(600, 600));
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
        ImGui::Begin("picker", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        color_picker(color, with_flag ? &all_leds : nullptr);
        content_height = ImGui::GetCursorPosY();
        ImGui::End();
        ImGui::PopStyleVar();
    }
    std::function<void()> drawer() {
        return [this] { draw(); };
    }

    // Centre of the value widget of grid row `row` (0 R, 1 G, 2 B, 3 Hex).
    ImVec2 field_centre(int row) {
        float label_width = 0;
        gui.frame([&] {
            for (const char* l : {"R", "G", "B", "Hex"}) label_width = std::max(label_width, ImGui::CalcTextSize(l).x);
        });
        const float grid_top = 210 + 20;
        return ImVec2(label_width + 4 + 4 + 36, grid_top + static_cast<float>(row) * (28 + 8) + 14);
    }

    void press_key(ImGuiKey k) {
        gui.key(k, true);
        gui.frame(drawer());
        gui.key(k, false);
        gui.frame(drawer());
    }

    float content_height = 0;
};

TEST_F(ColorPickerWidget, ClickOnTheRingSetsTheHueAndTheFieldsFollowInTheSameFrame) {
    color = {255, 128, 128};  // a pink: S and V stay, the hue becomes green
    const Hsv before = hsv_from_rgb(color);
    gui.click(ImVec2(105, 105 + 90), drawer());  // straight below the centre: hue 0.25
    const Hsv after = hsv_from_rgb(color);
    EXPECT_NEAR(after.h, 0.25f, 0.01f);
    EXPECT_NEAR(after.s, before.s, 0.01f);
    EXPECT_NEAR(after.v, before.v, 0.01f);
}

// A fully saturated colour, as every segment of the hue ring has (its fringe too).
bool ring_colour(ImU32 c) {
    const ImU32 r = (c >> IM_COL32_R_SHIFT) & 0xFF, g = (c >> IM_COL32_G_SHIFT) & 0xFF,
                b = (c >> IM_COL32_B_SHIFT) & 0xFF;
    return std::max({r, g, b}) == 255 && std::min({r, g, b}) == 0;
}

// What alpha blending of the hue ring's shapes leaves at p: its coverage (1 minus the product of
// 1 - alpha over every ring triangle containing p, alpha interpolated from the vertices) and the
// colour of the last one drawn over it.
struct Painted {
    float coverage = 0.0f;
    ImU32 colour = 0;
};

Painted ring_at(const ImDrawList& list, ImVec2 p) {
    Painted out;
    float uncovered = 1.0f;
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
        if (cmd.UserCallback != nullptr) continue;
        for (unsigned i = 0; i + 2 < cmd.ElemCount; i += 3) {
            const ImDrawVert* v[3];
            for (unsigned k = 0; k < 3; ++k)
                v[k] = &list.VtxBuffer[cmd.VtxOffset + list.IdxBuffer[cmd.IdxOffset + i + k]];
            if (!ring_colour(v[0]->col) || !ring_colour(v[1]->col) || !ring_colour(v[2]->col)) continue;
            const ImVec2 a = v[0]->pos, b = v[1]->pos, c = v[2]->pos;
            const float area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
            if (std::fabs(area) < 1e-9f) continue;
            const float w1 = ((p.x - a.x) * (c.y - a.y) - (c.x - a.x) * (p.y - a.y)) / area;
            const float w2 = ((b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y)) / area;
            const float w0 = 1.0f - w1 - w2;
            if (w0 < -1e-6f || w1 < -1e-6f || w2 < -1e-6f) continue;
            const auto alpha = [](const ImDrawVert* x) {
                return static_cast<float>(x->col >> IM_COL32_A_SHIFT) / 255.0f;
            };
            uncovered *= 1.0f - (w0 * alpha(v[0]) + w1 * alpha(v[1]) + w2 * alpha(v[2]));
            out.colour = v[0]->col;
        }
    }
    out.coverage = 1.0f - uncovered;
    return out;
}

// The 64 segments of the hue ring share their edges: on and beside every edge between two
// segments, across the whole width of the ring, the ring covers the background completely (an
// anti-aliased edge of its own on each segment would let it show through as a thin seam). Each
// segment keeps its colour.
TEST_F(ColorPickerWidget, HueRingHasNoSeamsBetweenItsSegments) {
    gui.frame(drawer());
    const ImDrawList& list = *ImGui::FindWindowByName("picker")->DrawList;
    const ImVec2 c(105, 105);
    constexpr float PI = 3.14159265f;
    int seams = 0;
    std::string first_seam;
    for (int k = 0; k < WHEEL_RING_SEGMENTS; ++k) {
        const float a = 2.0f * PI * static_cast<float>(k) / WHEEL_RING_SEGMENTS;
        const ImVec2 along(std::cos(a), std::sin(a));
        const ImVec2 across(-along.y, along.x);
        for (const float r : {77.0f, 90.0f, 103.0f}) {
            for (const float d : {-0.4f, -0.15f, 0.0f, 0.15f, 0.4f}) {
                const ImVec2 p(c.x + r * along.x + d * across.x, c.y + r * along.y + d * across.y);
                const float coverage = ring_at(list, p).coverage;
                if (coverage > 0.999f) continue;
                if (seams++ == 0) {
                    first_seam = "edge " + std::to_string(k) + ", radius " + std::to_string(r) + ", offset " +
                                 std::to_string(d) + ": coverage " + std::to_string(coverage);
                }
            }
        }
        const float middle = 2.0f * PI * (static_cast<float>(k) + 0.5f) / WHEEL_RING_SEGMENTS;
        const Rgb expected = rgb_from_hsv({(static_cast<float>(k) + 0.5f) / WHEEL_RING_SEGMENTS, 1.0f, 1.0f});
        const ImU32 colour =
            ring_at(list, ImVec2(c.x + 80.0f * std::cos(middle), c.y + 80.0f * std::sin(middle))).colour;
        EXPECT_EQ(colour, IM_COL32(expected[0], expected[1], expected[2], 255)) << "segment " << k;
    }
    EXPECT_EQ(seams, 0) << "first at " << first_seam;
}

TEST_F(ColorPickerWidget, ClickInTheSquareCornersGivesWhiteAndBlack) {
    gui.click(ImVec2(105 - 42, 105 - 42), drawer());
    EXPECT_GE(color[0], 250);
    EXPECT_GE(color[1], 250);
    EXPECT_GE(color[2], 250);
    gui.click(ImVec2(105 + 50, 105 + 50), drawer());  // beyond the corner, inside the 73 px circle
    EXPECT_EQ(color, (Rgb{0, 0, 0}));
}

TEST_F(ColorPickerWidget, HoverChangesNothingAndAGreyIgnoresTheRing) {
    gui.mouse_move(ImVec2(105, 20));
    for (int i = 0; i < 3; ++i) gui.frame(drawer());
    EXPECT_EQ(color, (Rgb{148, 0, 211}));

    // Round the ring with a grey: the hue follows the pointer, the colour stays grey.
    color = {128, 128, 128};
    gui.mouse_move(ImVec2(105 + 90, 105));
    gui.frame(drawer());
    gui.mouse_down();
    for (int step = 0; step <= 12; ++step) {
        const float a = 3.14159265f * static_cast<float>(step) / 8.0f;
        gui.mouse_move(ImVec2(105 + 90 * std::cos(a), 105 - 90 * std::sin(a)));
        gui.frame(drawer());
        EXPECT_EQ(color, (Rgb{128, 128, 128}));
    }
    gui.mouse_up();
    gui.frame(drawer());
    EXPECT_EQ(color, (Rgb{128, 128, 128}));
}

TEST_F(ColorPickerWidget, DraggingThroughTheSquareFollowsThePointer) {
    color = {255, 0, 0};
    gui.drag(ImVec2(105 + 40, 105 - 40), ImVec2(105 + 42, 105 + 10), drawer());
    const Hsv hsv = hsv_from_rgb(color);
    EXPECT_NEAR(hsv.h, 0.0f, 0.01f);
    EXPECT_NEAR(hsv.s, 1.0f, 0.01f);
    EXPECT_NEAR(hsv.v, 1.0f - (42.42f + 10) / 84.84f, 0.02f);
}

TEST_F(ColorPickerWidget, HexFieldDeletingADigitGivesBlackAndEightDigitsSkipAlpha) {
    gui.click(field_centre(3), drawer());
    press_key(ImGuiKey_End);
    press_key(ImGuiKey_Backspace);
    EXPECT_EQ(color, (Rgb{0, 0, 0}));

    // Select everything and type a value with alpha first.
    ImGui::SetCurrentContext(gui.context());
    ImGui::GetIO().KeyCtrl = true;
    press_key(ImGuiKey_A);
    ImGui::SetCurrentContext(gui.context());
    ImGui::GetIO().KeyCtrl = false;
    gui.type_chars("#FF00FF80");
    gui.frame(drawer());
    EXPECT_EQ(color, (Rgb{0x00, 0xFF, 0x80}));
    press_key(ImGuiKey_Enter);
    EXPECT_EQ(color, (Rgb{0x00, 0xFF, 0x80}));
}

TEST_F(ColorPickerWidget, ChannelFieldTypedTextUsesTheChannelParser) {
    struct Case {
        std::string typed;
        std::uint8_t expected;
    };
    // Each case starts from the value the one before left.
    const Case cases[] = {{"300", 255},    {"12.7", 12}, {"inf", 12}, {"+5", 5}, {"nan", 5},
                          {"infinity", 5}, {"*2", 5},    {"-5", 0},   {"abc", 0}};
    for (const Case& c : cases) {
        gui.click(field_centre(1), drawer());  // opens the green field for typing
        gui.frame(drawer());
        gui.frame(drawer());
        gui.type_chars(c.typed);
        gui.frame(drawer());
        press_key(ImGuiKey_Enter);
        EXPECT_EQ(color[1], c.expected) << c.typed;
        EXPECT_EQ(color[0], 148);
        EXPECT_EQ(color[2], 211);
    }
}

TEST_F(ColorPickerWidget, ChannelFieldDragsOneUnitPerPixelFromTheFirstPixel) {
    // Pixel by pixel: nothing moves before the press becomes a drag, then the value stands
    // exactly as many units from where it started as the pointer has moved, those first
    // pixels included.
    const ImVec2 centre = field_centre(0);
    gui.mouse_move(centre);
    gui.frame(drawer());
    gui.mouse_down();
    gui.frame(drawer());
    bool moved = false;
    for (int px = 1; px <= 20; ++px) {
        gui.mouse_move(ImVec2(centre.x - static_cast<float>(px), centre.y));
        gui.frame(drawer());
        if (color[0] != 148) {
            moved = true;
            EXPECT_EQ(color[0], 148 - px) << "after " << px << " px";
        }
    }
    gui.mouse_up();
    gui.frame(drawer());
    EXPECT_TRUE(moved);
    EXPECT_EQ(color[0], 128) << "a 20 px drag moves 20";
    EXPECT_EQ(color[1], 0);
    EXPECT_EQ(color[2], 211);

    // To the right, the green channel; past the end it stops at 255, and back from there.
    gui.frame(drawer(), 0.5f);
    const ImVec2 green = field_centre(1);
    gui.drag(green, ImVec2(green.x + 20, green.y), drawer(), 4);
    EXPECT_EQ(color[1], 20);
    gui.frame(drawer(), 0.5f);
    gui.drag(green, ImVec2(green.x + 400, green.y), drawer(), 10);
    EXPECT_EQ(color[1], 255);
    gui.frame(drawer(), 0.5f);
    gui.drag(green, ImVec2(green.x - 7, green.y), drawer(), 1);
    EXPECT_EQ(color[1], 248);
}

TEST_F(ColorPickerWidget, SetAllLedsCheckboxTogglesAndIsAbsentWithoutAFlag) {
    gui.frame(drawer());
    const float with = content_height;
    const float label_w = [&] {
        float w = 0;
        gui.frame([&] { w = ImGui::CalcTextSize("Set All LEDs").x; });
        return w;
    }();
    const float grid_bottom = 210 + 20 + 4 * 28 + 3 * 8;
    gui.click(ImVec2(label_w + 8 + 9, grid_bottom + 25 + 9), drawer());
    EXPECT_TRUE(all_leds);
    gui.click(ImVec2(label_w + 8 + 9, grid_bottom + 25 + 9), drawer());
    EXPECT_FALSE(all_leds);

    with_flag = false;
    gui.frame(drawer());
    EXPECT_FLOAT_EQ(content_height, grid_bottom);
    EXPECT_FLOAT_EQ(with, grid_bottom + 25 + 18);
}

// The R, G, B and Hex fields and their text follow the field's state: a number field takes its
// state's fill, the Hex field keeps the text field interior, and both take the hovered and pressed
// outlines grown by 1 px; a number field opened for typing is a text field with the pressed look.
TEST_F(ColorPickerWidget, ValueFieldsFollowTheFieldState) {
    for (const Theme theme : {Theme::Dark, Theme::Light}) {
        gui.theme = theme;
        for (const int row : {0, 3}) {
            const ImVec2 c = field_centre(row);
            const ImRect field(ImVec2(c.x - 36, c.y - 12), ImVec2(c.x + 36, c.y + 12));
            const auto expect_state = [&](WidgetState state, bool text_field, const char* what) {
                const ImDrawList& list = *ImGui::FindWindowByName("picker")->DrawList;
                EXPECT_EQ(testing::text_colors_in(list, field), std::set<ImU32>{testing::state_text(theme, state)})
                    << row << " " << what;
                testing::StateFrame frame = testing::state_frame(theme, state);
                if (text_field) frame.fill = testing::text_field_interior(theme);
                // A resting number field in the light theme has the fill of the frame around it.
                if (frame.fill == current_theme_colors().track) return;
                testing::expect_frame(list, field, frame, theme, std::to_string(row) + " " + what);
            };
            const bool hex = row == 3;
            gui.mouse_move(ImVec2(590, 590));
            gui.frame(drawer());
            expect_state(WidgetState::Resting, hex, "resting");
            gui.mouse_move(c);
            gui.frame(drawer());
            expect_state(WidgetState::Hovered, hex, "hovered");
            gui.mouse_down();
            gui.frame(drawer());
            expect_state(WidgetState::Pressed, hex, "pressed");
            gui.mouse_up();
            for (int i = 0; i < 4; ++i) gui.frame(drawer());  // a number field takes the focus
            expect_state(WidgetState::Pressed, true, "typed into");
            press_key(ImGuiKey_Escape);  // leaves the field opened for typing
            gui.click(ImVec2(590, 590), drawer());
        }
    }
}

TEST(ColorPicker, ChannelIndexOutsideRgbIsAProgrammingError) {
    HeadlessGui gui;
    Rgb c{1, 2, 3};
    bool thrown = false;
    gui.frame([&] {
        ImGui::Begin("x");
        try {
            rgb_channel_drag(c, 3);
        } catch (const std::out_of_range&) {
            thrown = true;
        }
        ImGui::End();
    });
    EXPECT_TRUE(thrown);
}

}  // namespace
}  // namespace quarven
