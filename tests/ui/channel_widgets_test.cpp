// The small widgets of the channel panels: curve preset thumbnail, max force field, input
// level bar.

#include "widgets/channel_widgets.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "app/theme.hpp"
#include "widgets/color_picker.hpp"
#include "widgets/number_conversion.hpp"
#include "widget_harness.hpp"
#include "widget_text.hpp"

namespace quarven::testing {
namespace {

// ---- Curve preset thumbnail ---------------------------------------------------------------

TEST(PresetThumbnail, CurveSpansTheInnerSquare) {
    // A 30 px square at (100, 50). The curve spans its inner square, inset 6 px per side: 18 px
    // across, x from 106 to 124, y from 74 at the bottom up to 56 at the top.
    const ImRect square(100, 50, 130, 80);
    const std::vector<ImVec2> linear = thumbnail_points(0, square);
    ASSERT_EQ(linear.size(), 6u);
    EXPECT_FLOAT_EQ(linear.front().x, 106.0f);  // inner bottom-left
    EXPECT_FLOAT_EQ(linear.front().y, 74.0f);
    EXPECT_FLOAT_EQ(linear.back().x, 124.0f);  // inner top-right
    EXPECT_FLOAT_EQ(linear.back().y, 56.0f);
    const std::vector<ImVec2> falling = thumbnail_points(4, square);  // 0, 25, 75, 30, 60, 100
    // The six points sit at even fifths across, so point 2 lies at 0.4 of the width. Its 75 %
    // output puts it 0.25 of 18 px below the inner top; point 3's 30 % puts it 0.70 below.
    EXPECT_FLOAT_EQ(falling[2].y, 56.0f + 0.25f * 18.0f);
    EXPECT_FLOAT_EQ(falling[3].y, 56.0f + 0.70f * 18.0f);
    EXPECT_FLOAT_EQ(falling[2].x, 106.0f + 0.4f * 18.0f);
}

// Selection overrides hover, so a selected thumbnail has the same colours hovered or not.
// Unselected fill, outline and curve follow hover and theme.
TEST(PresetThumbnail, ColoursByStateAndTheme) {
    struct Row {
        bool selected, hovered, dark;
        ImU32 fill, outline, curve;
    };
    const Row rows[] = {
        // Selected: the accent at 20 % over the column's fill, whether hovered or not.
        {true, false, true, rgb_hex(0x266B65), rgb_hex(0x25A995), rgb_hex(0x25A995)},
        {true, true, true, rgb_hex(0x266B65), rgb_hex(0x25A995), rgb_hex(0x25A995)},
        {true, false, false, rgb_hex(0xD8FFFF), rgb_hex(0x25A995), rgb_hex(0x25A995)},
        {false, true, true, rgb_hex(0x2A2C32), rgb_hex(0x3C3C3C), rgb_hex(0x969696)},
        {false, false, true, rgb_hex(0x202228), rgb_hex(0x3C3C3C), rgb_hex(0x969696)},
        {false, true, false, rgb_hex(0xF5F5F5), rgb_hex(0xDCDCDC), rgb_hex(0x646464)},
        {false, false, false, rgb_hex(0xFFFFFF), rgb_hex(0xDCDCDC), rgb_hex(0x646464)},
    };
    for (const Row& row : rows) {
        const ThumbnailColors c = thumbnail_colors(row.selected, row.hovered, row.dark);
        EXPECT_EQ(c.fill, row.fill) << row.selected << row.hovered << row.dark;
        EXPECT_EQ(c.outline, row.outline);
        EXPECT_EQ(c.curve, row.curve);
    }
}

TEST(PresetThumbnail, ReportsClicksNotDrags) {
    HeadlessGui gui;
    int clicks = 0;
    const auto draw = hosted([&] {
        if (curve_preset_thumbnail(2, false).clicked) ++clicks;
    });
    // The thumbnail is 30 px square at the host origin, so an offset of 15 lands on its centre.
    const ImVec2 centre(HOST_ORIGIN.x + 15.0f, HOST_ORIGIN.y + 15.0f);
    gui.frame(draw);
    gui.click(centre, draw);
    EXPECT_EQ(clicks, 1);
    // A 20 px drag in four steps must add no click; a click counts only for a press released
    // without motion.
    gui.drag(ImVec2(centre.x - 10.0f, centre.y), ImVec2(centre.x + 10.0f, centre.y), draw, 4);
    EXPECT_EQ(clicks, 1) << "a press that moved is no click";
}

TEST(PresetThumbnail, OutsideTheViewItTakesItsPlaceButDrawsNothing) {
    HeadlessGui gui;
    gui.frame(hosted([&] {
        // Placed far below the window, the thumbnail must still advance the cursor by at least
        // THUMBNAIL_SIZE so later rows keep their places, yet emit no vertices.
        ImGui::SetCursorScreenPos(ImVec2(100.0f, 2000.0f));  // far below the window
        float y_before = ImGui::GetCursorScreenPos().y;
        const DrawnVertices drawn = vertices_drawn_by([] { curve_preset_thumbnail(0, true); });
        EXPECT_EQ(drawn.count, 0);
        EXPECT_GE(ImGui::GetCursorScreenPos().y - y_before, THUMBNAIL_SIZE);

        ImGui::SetCursorScreenPos(ImVec2(100.0f, 100.0f));
        const DrawnVertices visible = vertices_drawn_by([] { curve_preset_thumbnail(0, true); });
        EXPECT_GT(visible.count, 0);
        // The square, give or take the outline's 1 px smoothing band.
        EXPECT_NEAR(visible.bounds.Min.x, 100.0f, 1.01f);
        EXPECT_NEAR(visible.bounds.Max.x, 130.0f, 1.01f);
    }));
}

// ---- Max force field ----------------------------------------------------------------------

TEST(MaxForceField, TextAndTypedNumbers) {
    // A zero fraction is dropped and any other fraction is shown, with the kg unit attached
    // without a space.
    EXPECT_EQ(max_force_text(60.0f), "60kg");
    EXPECT_EQ(max_force_text(250.0f), "250kg");
    EXPECT_EQ(max_force_text(0.0f), "0kg");
    EXPECT_EQ(max_force_text(60.5f), "60.5kg");

    struct Row {
        const char* typed;
        std::optional<double> value;
    };
    // One decimal number is accepted, with an optional sign and exponent, surrounding spaces and a
    // kg unit in any case. Arithmetic, hex, inf, nan, a comma, inner spaces or a repeated unit all
    // give nullopt.
    const Row rows[] = {
        {"60", 60.0},   {" 75 ", 75.0},  {"+5", 5.0},      {"-3", -3.0}, {"1e2", 100.0}, {".5", 0.5}, {"5.", 5.0},
        {"60kg", 60.0}, {"60 KG", 60.0}, {"2.5E+1", 25.0}, {"*2", {}},   {"/2", {}},     {"+", {}},   {"1/2", {}},
        {"abc", {}},    {"", {}},        {"kg", {}},       {"5e", {}},   {"nan", {}},    {"inf", {}}, {"--5", {}},
        {"0x10", {}},   {"6 0", {}},     {"60kgkg", {}},   {"1,5", {}},
    };
    for (const Row& row : rows) EXPECT_EQ(parse_typed_number(row.typed), row.value) << '"' << row.typed << '"';
    // Out-of-range exponents are not rejected: results beyond the double range saturate to plus or
    // minus HUGE_VAL, and tiny ones become 0.
    EXPECT_EQ(parse_typed_number("1e999"), HUGE_VAL);
    EXPECT_EQ(parse_typed_number("-1e999"), -HUGE_VAL);
    EXPECT_EQ(parse_typed_number("1e-999"), 0.0);
}

TEST(TypedNumbers, OneReaderForTheColourChannelsAndTheMaxForceField) {
    // The colour channels read the text as it is; the max force field also allows spaces
    // around it and the unit. Both read the number itself the same way.
    constexpr double Inf = HUGE_VAL;
    struct Row {
        const char* typed;
        std::optional<double> value;
    };
    // Overflow is judged on the whole value, not the exponent alone: 0.0001e400 is 1e396 and
    // saturates, while 1000e-999 is 1e-996 and becomes 0.
    const Row rows[] = {
        {"12", 12.0},      {"-5", -5.0},     {"+5", 5.0},          {"12.7", 12.7},     {".5", 0.5},
        {"5.", 5.0},       {"2.5E-1", 0.25}, {"1e2", 100.0},       {"007", 7.0},       {"1e999", Inf},
        {"-1e999", -Inf},  {"1e-999", 0.0},  {"0.0001e400", Inf},  {"1000e-999", 0.0}, {"inf", {}},
        {"INF", {}},       {"-inf", {}},     {"+inf", {}},         {"infinity", {}},   {"Infinity", {}},
        {"-infinity", {}}, {"nan", {}},      {"NaN", {}},          {"-nan", {}},       {"nan(1)", {}},
        {"0x10", {}},      {"1e", {}},       {"e5", {}},           {".", {}},          {"+", {}},
        {"", {}},          {"++5", {}},      {"+-5", {}},          {"5+1", {}},        {"1,5", {}},
        {"1.2.3", {}},     {"5e+", {}},      {"\xE2\x88\x9E", {}},
    };
    // Each row goes through all three readers, so they must agree on every bare number. Only
    // spaces and the unit set them apart, which the lines after the loop check.
    for (const Row& row : rows) {
        EXPECT_EQ(parse_decimal_number(row.typed), row.value) << '"' << row.typed << '"';
        EXPECT_EQ(channel_value_parser(row.typed), row.value) << "colour channel: \"" << row.typed << '"';
        EXPECT_EQ(parse_typed_number(row.typed), row.value) << "max force: \"" << row.typed << '"';
    }
    EXPECT_EQ(parse_typed_number(" inf kg"), std::nullopt);
    EXPECT_EQ(parse_typed_number("nan kg"), std::nullopt);
    EXPECT_EQ(channel_value_parser(" 5"), std::nullopt) << "no spaces in a colour channel";
}

TEST(MaxForceField, AccessorStoresAsAFloat) {
    float value = 60.0f;
    // With nullopt the accessor returns the stored float as a double. With a value it stores it
    // rounded to float and returns what was stored. 16777217 is 2^24 + 1, which a float cannot
    // hold, so 16777216 is kept.
    const auto access = f32_value_accessor(value);
    EXPECT_EQ(access(std::nullopt), 60.0);
    EXPECT_EQ(access(16777217.0), 16777216.0) << "the nearest value a float holds";
    EXPECT_EQ(value, 16777216.0f);
}

// A max force row hosted at the window's origin; remembers where its field lies.
struct MaxForcePage {
    float value = 60.0f;
    ImRect field;

    std::function<void()> draw() {
        return hosted([this] {
            max_force_editor(value);
            const ImRect row(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
            // Right-aligns the field in the row and centres it vertically. The tests aim clicks at
            // this rectangle, so it is valid only after draw has run one frame.
            const float top = row.Min.y + (row.GetHeight() - MAX_FORCE_FIELD_HEIGHT) * 0.5f;
            field = ImRect(row.Max.x - MAX_FORCE_FIELD_WIDTH, top, row.Max.x, top + MAX_FORCE_FIELD_HEIGHT);
        });
    }
};

// A first frame with the mouse already over the target sets hover. Two press-and-release pairs
// follow, each part in its own short frame, so they count as one double click.
void double_click(HeadlessGui& gui, ImVec2 at, const std::function<void()>& draw) {
    gui.mouse_move(at);
    gui.frame(draw);
    for (int i = 0; i < 2; ++i) {
        gui.mouse_down();
        gui.frame(draw);
        gui.mouse_up();
        gui.frame(draw);
    }
}

// Enter is held for one frame and released on the next, so the field sees a single press.
void press_enter(HeadlessGui& gui, const std::function<void()>& draw) {
    gui.key(ImGuiKey_Enter, true);
    gui.frame(draw);
    gui.key(ImGuiKey_Enter, false);
    gui.frame(draw);
}

TEST(MaxForceField, OutOfRangeValueIsKeptUntilTheFieldIsUsed) {
    HeadlessGui gui;
    MaxForcePage page;
    page.value = 250.0f;
    const auto draw = page.draw();
    for (int i = 0; i < 3; ++i) gui.frame(draw);
    gui.click(page.field.GetCenter(), draw);
    EXPECT_EQ(page.value, 250.0f) << "shown and kept: drawing or clicking does not clamp";
    gui.frame(draw, 0.5f);  // a pause, so the next press is no double click

    // A 30 px drag from 250 starts from the 200 end of the range; the result would pass the top,
    // so it is clamped back to 200.
    gui.drag(page.field.GetCenter(), ImVec2(page.field.GetCenter().x + 30.0f, page.field.GetCenter().y), draw, 3);
    EXPECT_EQ(page.value, 200.0f) << "the first drag brings it into the range";
}

TEST(MaxForceField, AnOutOfRangeValueIsDraggedFromTheRangesEnd) {
    // Shown as it is, but the first pixel of a drag already moves it, as from 200 (or 0).
    HeadlessGui gui;
    MaxForcePage page;
    page.value = 250.0f;
    const auto draw = page.draw();
    gui.frame(draw);
    EXPECT_EQ(max_force_text(page.value), "250kg");
    const ImVec2 c = page.field.GetCenter();
    // Ten pixels left from 250 start at 200 and land on 190.
    gui.drag(c, ImVec2(c.x - 10.0f, c.y), draw, 2);
    EXPECT_EQ(page.value, 190.0f) << "not 240 held back at 200";

    gui.frame(draw, 0.5f);
    // -30 lies below the range, so the drag starts from 0 and 8 px right gives 8.
    page.value = -30.0f;
    gui.drag(c, ImVec2(c.x + 8.0f, c.y), draw, 2);
    EXPECT_EQ(page.value, 8.0f);
}

TEST(MaxForceField, DraggingMovesOneKilogramPerPixelWithinTheRange) {
    HeadlessGui gui;
    MaxForcePage page;
    const auto draw = page.draw();
    gui.frame(draw);
    const ImVec2 c = page.field.GetCenter();
    // One kilogram per horizontal pixel, with vertical motion ignored: 15 px right takes 60 to 75.
    // The later 500 px and 900 px drags stop at 0 and 200.
    gui.drag(c, ImVec2(c.x + 15.0f, c.y + 30.0f), draw, 3);
    EXPECT_EQ(page.value, 75.0f);
    gui.frame(draw, 0.5f);  // a pause, so the next press is no double click
    gui.drag(c, ImVec2(c.x - 500.0f, c.y), draw, 4);
    EXPECT_EQ(page.value, 0.0f);
    gui.frame(draw, 0.5f);
    gui.drag(c, ImVec2(c.x + 900.0f, c.y), draw, 4);
    EXPECT_EQ(page.value, 200.0f);
}

TEST(MaxForceField, TypedTextIsANumberNotArithmetic) {
    HeadlessGui gui;
    MaxForcePage page;
    const auto draw = page.draw();
    gui.frame(draw);
    struct Row {
        const char* typed;
        float expected;
    };
    // Each row starts from 60; the whole text is selected when the field opens.
    const Row rows[] = {{"+5", 5.0f}, {"*2", 60.0f}, {"300", 200.0f}, {"-7", 0.0f}, {"42kg", 42.0f}, {"12.5", 12.5f}};
    for (const Row& row : rows) {
        page.value = 60.0f;
        double_click(gui, page.field.GetCenter(), draw);
        const ImGuiID active = ImGui::GetCurrentContext()->ActiveId;
        // TempInputIsActive is ImGui's internal check that the drag widget has switched to its
        // text input.
        ASSERT_TRUE(active != 0 && ImGui::TempInputIsActive(active)) << "open for typing";
        gui.type_chars(row.typed);
        gui.frame(draw);
        press_enter(gui, draw);
        EXPECT_EQ(page.value, row.expected) << row.typed;
        EXPECT_EQ(ImGui::GetCurrentContext()->ActiveId, 0u) << "Enter closes the field";
        gui.frame(draw, 0.5f);
    }
    // After typing, a press on the field drags again.
    const ImVec2 c = page.field.GetCenter();
    gui.drag(c, ImVec2(c.x + 20.0f, c.y), draw, 2);
    EXPECT_EQ(page.value, 33.0f) << "12.5 + 20, rounded";
}

TEST(MaxForceField, CtrlClickAlsoOpensTheFieldForTyping) {
    HeadlessGui gui;
    MaxForcePage page;
    const auto draw = page.draw();
    gui.frame(draw);
    // Ctrl is set straight on ImGuiIO for the one click and cleared before typing, so "88" goes in
    // as plain text.
    ImGui::GetIO().KeyCtrl = true;
    gui.click(page.field.GetCenter(), draw);
    ImGui::GetIO().KeyCtrl = false;
    gui.type_chars("88");
    gui.frame(draw);
    press_enter(gui, draw);
    EXPECT_EQ(page.value, 88.0f);
}

// The field and its number follow the field's state: resting, hovered, pressed while dragged, and
// a text field with a pressed outline while typed into.
TEST(MaxForceField, NumberAndFrameFollowTheFieldState) {
    for (const Theme theme : {Theme::Dark, Theme::Light}) {
        HeadlessGui gui(theme);
        MaxForcePage page;
        const auto draw = page.draw();
        // The mouse starts at (20, 700), away from the field, so the first frame shows the resting
        // state.
        gui.mouse_move(ImVec2(20, 700));
        gui.frame(draw);
        const ImDrawList& list = *ImGui::FindWindowByName("widget_host")->DrawList;
        const auto expect_state = [&](WidgetState state, bool typed, const char* what) {
            EXPECT_EQ(text_colors_in(list, page.field), std::set<ImU32>{state_text(theme, state)}) << what;
            StateFrame frame = state_frame(theme, state);
            // While typed into, the pressed outline is expected around the theme's text-field
            // interior instead of the pressed fill.
            if (typed) frame.fill = text_field_interior(theme);
            expect_frame(list, page.field, frame, theme, what);
        };
        expect_state(WidgetState::Resting, false, "resting");
        gui.mouse_move(page.field.GetCenter());
        gui.frame(draw);
        expect_state(WidgetState::Hovered, false, "hovered");
        gui.mouse_down();
        gui.frame(draw);
        expect_state(WidgetState::Pressed, false, "pressed");
        gui.mouse_up();
        gui.frame(draw);
        double_click(gui, page.field.GetCenter(), draw);
        ASSERT_TRUE(ImGui::TempInputIsActive(ImGui::GetCurrentContext()->ActiveId)) << "open for typing";
        gui.type_chars("75");
        gui.frame(draw);
        expect_state(WidgetState::Pressed, true, "typed into");
    }
}

// ---- Input level bar ----------------------------------------------------------------------

TEST(InputLevelBar, PercentageText) {
    struct Row {
        float first;
        const char* text;
    };
    // The fraction is clamped to 0..100 % and rounded, and NaN shows 0 %. Exact halves do not
    // round up: 0.125 gives 12 and 0.005 gives 0, while 0.126 gives 13.
    const Row rows[] = {{0.125f, "12%"}, {0.126f, "13%"}, {0.42f, "42%"}, {1.3f, "100%"},       {-0.2f, "0%"},
                        {0.0f, "0%"},    {1.0f, "100%"},  {0.005f, "0%"}, {std::nanf(""), "0%"}};
    for (const Row& row : rows) EXPECT_EQ(input_level_text(row.first), row.text) << row.first;
}

TEST(InputLevelBar, FillWidths) {
    // Widths are the clamped fraction times the bar width: 0.5 and 0.25 of 200 give 100 and 50.
    // The second fill is left out at 1 px or less, so 0.005 (exactly 1 px) is absent and 0.0051
    // (1.02 px) is present; 1.3 clamps to 200 and -0.2 to 0.
    const LevelBarGeometry half = input_level_geometry(0.5f, 0.25f, 200.0f);
    EXPECT_FLOAT_EQ(half.first_width, 100.0f);
    ASSERT_TRUE(half.second_width.has_value());
    EXPECT_FLOAT_EQ(*half.second_width, 50.0f);
    EXPECT_FALSE(input_level_geometry(0.5f, 0.005f, 200.0f).second_width.has_value()) << "exactly 1 px draws nothing";
    EXPECT_TRUE(input_level_geometry(0.5f, 0.0051f, 200.0f).second_width.has_value());
    EXPECT_FLOAT_EQ(input_level_geometry(1.3f, 1.3f, 200.0f).first_width, 200.0f);
    EXPECT_FLOAT_EQ(*input_level_geometry(1.3f, 1.3f, 200.0f).second_width, 200.0f);
    EXPECT_FLOAT_EQ(input_level_geometry(-0.2f, -0.2f, 200.0f).first_width, 0.0f);
}

TEST(InputLevelBar, FullWidthTenPixelsAndHoverOnly) {
    HeadlessGui gui;
    Interaction response;
    const auto draw = hosted([&] { response = input_level_bar(0.5f, 0.3f); });
    gui.frame(draw);
    // The bar spans the host's full content width, about 1340 px here, and LEVEL_BAR_HEIGHT. It
    // reports hover but never a click.
    EXPECT_NEAR(response.rect.GetWidth(), 1340.0f, 0.5f);
    EXPECT_EQ(response.rect.GetHeight(), LEVEL_BAR_HEIGHT);
    gui.mouse_move(response.rect.GetCenter());
    gui.frame(draw);
    EXPECT_TRUE(response.hovered);
    gui.mouse_down();
    gui.frame(draw);
    gui.mouse_up();
    gui.frame(draw);
    EXPECT_FALSE(response.clicked);
}

}  // namespace
}  // namespace quarven::testing
