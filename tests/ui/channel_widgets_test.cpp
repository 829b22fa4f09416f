// The small widgets of the channel panels: curve preset thumbnail, max force field, input
// level bar.

#include "widgets/channel_widgets.hpp"

#include <gtest/gtest.h>

#include "app/theme.hpp"
#include "widget_harness.hpp"

namespace quarven::testing {
namespace {

// ---- Curve preset thumbnail ---------------------------------------------------------------

TEST(PresetThumbnail, CurveSpansTheInnerSquare) {
    const ImRect square(100, 50, 130, 80);
    const std::vector<ImVec2> linear = thumbnail_points(0, square);
    ASSERT_EQ(linear.size(), 6u);
    EXPECT_FLOAT_EQ(linear.front().x, 106.0f);  // inner bottom-left
    EXPECT_FLOAT_EQ(linear.front().y, 74.0f);
    EXPECT_FLOAT_EQ(linear.back().x, 124.0f);  // inner top-right
    EXPECT_FLOAT_EQ(linear.back().y, 56.0f);
    const std::vector<ImVec2> falling = thumbnail_points(4, square);  // 0, 25, 75, 30, 60, 100
    EXPECT_FLOAT_EQ(falling[2].y, 56.0f + 0.25f * 18.0f);
    EXPECT_FLOAT_EQ(falling[3].y, 56.0f + 0.70f * 18.0f);
    EXPECT_FLOAT_EQ(falling[2].x, 106.0f + 0.4f * 18.0f);
}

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
    const ImVec2 centre(HOST_ORIGIN.x + 15.0f, HOST_ORIGIN.y + 15.0f);
    gui.frame(draw);
    gui.click(centre, draw);
    EXPECT_EQ(clicks, 1);
    gui.drag(ImVec2(centre.x - 10.0f, centre.y), ImVec2(centre.x + 10.0f, centre.y), draw, 4);
    EXPECT_EQ(clicks, 1) << "a press that moved is no click";
}

TEST(PresetThumbnail, OutsideTheViewItTakesItsPlaceButDrawsNothing) {
    HeadlessGui gui;
    gui.frame(hosted([&] {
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

}  // namespace
}  // namespace quarven::testing
