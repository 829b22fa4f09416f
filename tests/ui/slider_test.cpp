// The custom slider and the saturating number conversions the controls share.

#include "widgets/custom_slider.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/theme.hpp"
#include "widgets/number_conversion.hpp"
#include "widget_harness.hpp"

namespace quarven::testing {
namespace {

// A quiet NaN and infinity serve as inputs for the saturation rows.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

TEST(NumberConversion, SaturatesEveryWay) {
    struct U32Row {
        double in;
        std::uint32_t out;
    };
    // saturating_u32 maps NaN and anything below 1 to 0, truncates toward zero (12.5 gives 12),
    // and clamps at 4294967295: 4294967295.9 truncates to it, and 4294967296.0 and above saturate.
    const U32Row u32_rows[] = {
        {NaN, 0},
        {-Inf, 0},
        {-1.0, 0},
        {-0.5, 0},
        {0.0, 0},
        {0.99, 0},
        {12.5, 12},
        {16777216.0, 16777216},
        {4294967295.0, 4294967295u},
        {4294967295.9, 4294967295u},
        {4294967296.0, 4294967295u},
        {1e20, 4294967295u},
        {Inf, 4294967295u},
    };
    for (const U32Row& row : u32_rows) EXPECT_EQ(saturating_u32(row.in), row.out) << row.in;

    struct I32Row {
        double in;
        std::int32_t out;
    };
    // saturating_i32 truncates toward zero on both sides (-12.9 gives -12) and clamps to the int32
    // range; the minimum is written -2147483647 - 1 because the literal 2147483648 does not fit in
    // int.
    const I32Row i32_rows[] = {
        {NaN, 0},
        {-0.9, 0},
        {12.9, 12},
        {-12.9, -12},
        {2147483647.5, 2147483647},
        {3e9, 2147483647},
        {-3e9, -2147483647 - 1},
        {Inf, 2147483647},
        {-Inf, -2147483647 - 1},
    };
    for (const I32Row& row : i32_rows) EXPECT_EQ(saturating_i32(row.in), row.out) << row.in;

    // rounded_u32 rounds halves away from zero before saturating: 4294967295.4 rounds down to the
    // maximum, 1e12 clamps to it, and -0.4 rounds to 0.
    EXPECT_EQ(rounded_u32(12.5), 13u) << "halves away from zero";
    EXPECT_EQ(rounded_u32(12.49), 12u);
    EXPECT_EQ(rounded_u32(-0.4), 0u);
    EXPECT_EQ(rounded_u32(NaN), 0u);
    EXPECT_EQ(rounded_u32(4294967295.4), 4294967295u);
    EXPECT_EQ(rounded_u32(1e12), 4294967295u);
}

TEST(CustomSlider, ValueTextTruncatesAndSaturates) {
    // The text is the whole-number part followed by the suffix, with the same truncation and int32
    // limits as saturating_i32: 12.9 shows "12" and -3e9 shows "-2147483648".
    EXPECT_EQ(slider_value_text(20.0f, "%"), "20%");
    EXPECT_EQ(slider_value_text(12.9f, ""), "12");
    EXPECT_EQ(slider_value_text(-0.5f, "%"), "0%");
    EXPECT_EQ(slider_value_text(std::numeric_limits<float>::quiet_NaN(), ""), "0");
    EXPECT_EQ(slider_value_text(3e9f, ""), "2147483647");
    EXPECT_EQ(slider_value_text(-3e9f, ""), "-2147483648");
}

TEST(CustomSlider, PointerPositionToWholeNumbers) {
    // The arguments are pointer x, track left, track right and range; the fraction along the track
    // scales the range and rounds half away from zero, so 150 of 0..300 is 0.5, times 25 is 12.5,
    // giving 13, while 149 gives 12.42, so 12.
    const SliderRange levels{0.0f, 25.0f};
    EXPECT_EQ(slider_value_from_x(150.0f, 0.0f, 300.0f, levels), 13.0f) << "12.5 rounds away from zero";
    EXPECT_EQ(slider_value_from_x(149.0f, 0.0f, 300.0f, levels), 12.0f);
    // Positions before or after the track clamp to the range's ends.
    EXPECT_EQ(slider_value_from_x(-40.0f, 0.0f, 300.0f, levels), 0.0f);
    EXPECT_EQ(slider_value_from_x(900.0f, 0.0f, 300.0f, levels), 25.0f);
    // On a track from 10 to 210, a pointer at 110 is half-way along, which is 50 of 0..100.
    EXPECT_EQ(slider_value_from_x(110.0f, 10.0f, 210.0f, SliderRange{0.0f, 100.0f}), 50.0f);
}

// A slider hosted at the window's origin; remembers where its drag area lies.
struct SliderPage {
    float value = 20.0f;
    SliderRange range{0.0f, 25.0f};
    // Passed to custom_slider as the knob colour; it is empty here, so the slider uses its own
    // knob colours.
    std::optional<ImU32> knob;
    // Rewritten every frame as the bottom SLIDER_DRAG_HEIGHT px of the slider's item rectangle,
    // where a drag takes effect.
    ImRect area;

    std::function<void()> draw() {
        return hosted([this] {
            custom_slider(value, range, "Accuracy Levels", "", knob);
            const ImRect group(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
            area = ImRect(group.Min.x, group.Max.y - SLIDER_DRAG_HEIGHT, group.Max.x, group.Max.y);
        });
    }
    // t is a fraction of the area's width taken at its vertical centre, so at(0.5) is the area's
    // middle.
    ImVec2 at(float t) const { return ImVec2(area.Min.x + t * area.GetWidth(), area.GetCenter().y); }
};

TEST(CustomSlider, DraggingSetsTheNumberUnderThePointer) {
    HeadlessGui gui;
    SliderPage page;
    const auto draw = page.draw();
    gui.frame(draw);
    EXPECT_NEAR(page.area.GetWidth(), 1340.0f, 0.5f) << "the full available width";

    // Starting at 0.8 presses the knob of the value 20 of 25; ending at 0.5 gives 12.5, rounded to
    // 13.
    gui.drag(page.at(0.8f), page.at(0.5f), draw, 3);
    EXPECT_EQ(page.value, 13.0f) << "12.5, rounded";
    gui.drag(page.at(0.5f), ImVec2(page.area.Min.x - 200.0f, page.area.GetCenter().y), draw, 3);
    EXPECT_EQ(page.value, 0.0f);
    // Only the pointer's x counts, so ending above and to the right of the track still gives the
    // maximum.
    gui.drag(page.at(0.1f), ImVec2(page.area.Max.x + 300.0f, 10.0f), draw, 3);
    EXPECT_EQ(page.value, 25.0f) << "above and right of the track gives max";
}

TEST(CustomSlider, AClickWithoutMovementChangesNothing) {
    HeadlessGui gui;
    SliderPage page;
    const auto draw = page.draw();
    gui.frame(draw);
    // A press and release at 0.9 without movement leaves 20; the value does not jump to 22.5.
    gui.click(page.at(0.9f), draw);
    EXPECT_EQ(page.value, 20.0f);
}

TEST(CustomSlider, OutOfRangeValueIsShownAndKeptUntilDragged) {
    HeadlessGui gui;
    SliderPage page;
    // 70 is outside 0..50.
    page.value = 70.0f;
    page.range = {0.0f, 50.0f};
    const auto draw = page.draw();
    gui.frame(draw);
    gui.mouse_move(page.at(0.3f));
    // Hovering for several frames and then clicking also leave the value as it is.
    for (int i = 0; i < 5; ++i) gui.frame(draw);
    gui.click(page.at(0.3f), draw);
    EXPECT_EQ(page.value, 70.0f);

    // The knob stands at the track's end, not at 140 % of its width.
    gui.frame(hosted([&] {
        const DrawnVertices drawn =
            vertices_drawn_by([&] { custom_slider(page.value, page.range, "Bottom Deadzone", "%"); });
        const ImRect group(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
        // The knob's rightmost drawn point is SLIDER_KNOB_REACH past the item's end, where the
        // knob sits at 100 %.
        EXPECT_NEAR(drawn.bounds.Max.x, group.Max.x + SLIDER_KNOB_REACH, 1.0f);
    }));
    EXPECT_EQ(slider_value_text(page.value, "%"), "70%") << "the header shows the value itself";

    // A drag replaces the value with one in range: 0.3 of 50 is 15.
    gui.drag(page.at(0.2f), page.at(0.3f), draw, 2);
    EXPECT_EQ(page.value, 15.0f);
}

TEST(CustomSlider, TheKnobStandsWithinTheTrackForAnyValue) {
    const SliderRange range{0.0f, 50.0f};
    struct Row {
        float value;
        float fraction;
    };
    // slider_knob_fraction clamps to 0..1: 25 of 50 is 0.5, values past either end and the
    // infinities give that end, and NaN gives 0.
    const Row rows[] = {{25.0f, 0.5f},
                        {70.0f, 1.0f},
                        {-5.0f, 0.0f},
                        {1e30f, 1.0f},
                        {std::numeric_limits<float>::infinity(), 1.0f},
                        {-std::numeric_limits<float>::infinity(), 0.0f},
                        {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    for (const Row& row : rows) EXPECT_EQ(slider_knob_fraction(row.value, range), row.fraction) << row.value;
}

// A slider in a framed column: a child window with a 12 px inner margin, whose clip rectangle
// the toolkit puts half-way into that margin.
struct ColumnSlider {
    float value = 100.0f;
    SliderRange range{0.0f, 100.0f};
    // This is the knob's colour, and find_knob picks the knob's vertices by it.
    ImU32 knob = IM_COL32(255, 140, 0, 255);
    ImRect area;
    ImRect clip;  // the clip rectangle of the knob's draw command
    // Holds the bounds of the knob's vertices in the last frame.
    ImRect knob_drawn;

    std::function<void()> draw() {
        return hosted([this] {
            // Padding is read when the child begins, so it is popped straight after BeginChild.
            ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(12.0f, 12.0f));
            // The child is bordered and 300 by 80 px.
            ImGui::BeginChild("column", ImVec2(300.0f, 80.0f), true);
            ImGui::PopStyleVar();
            custom_slider(value, range, "LED Brightness", "%", knob);
            const ImRect group(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
            area = ImRect(group.Min.x, group.Max.y - SLIDER_DRAG_HEIGHT, group.Max.x, group.Max.y);
            find_knob();
            ImGui::EndChild();
        });
    }
    // The knob's opaque vertices and the clip rectangle they are drawn with.
    void find_knob() {
        // Starts as an inverted rectangle, so the first Add sets both corners.
        knob_drawn = ImRect(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
        const ImDrawList* list = ImGui::GetWindowDrawList();
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            // Each command draws ElemCount indices starting at IdxOffset, and VtxOffset is added
            // to each index to reach its vertex.
            for (unsigned i = cmd.IdxOffset; i < cmd.IdxOffset + cmd.ElemCount; ++i) {
                const unsigned vertex = cmd.VtxOffset + list->IdxBuffer[static_cast<int>(i)];
                const ImDrawVert& v = list->VtxBuffer[static_cast<int>(vertex)];
                if (v.col != knob) continue;
                knob_drawn.Add(v.pos);
                // Keeps the clip rectangle of the last command that drew a knob vertex.
                clip = ImRect(cmd.ClipRect.x, cmd.ClipRect.y, cmd.ClipRect.z, cmd.ClipRect.w);
            }
        }
    }
};

TEST(CustomSlider, TheKnobIsDrawnWholeAndPressedWhereItIsDrawnAtBothEnds) {
    HeadlessGui gui;
    ColumnSlider s;
    const auto draw = s.draw();
    gui.frame(draw);
    gui.frame(draw);

    // At 100 % the knob's centre is the area's right end; it reaches about 9 px (ring included)
    // beyond it, into the column's margin, and is drawn there unclipped.
    EXPECT_NEAR(s.knob_drawn.GetCenter().x, s.area.Max.x, 0.5f);
    EXPECT_NEAR(s.knob_drawn.Max.x, s.area.Max.x + SLIDER_KNOB_REACH, 1.0f);
    EXPECT_GE(s.clip.Max.x, s.knob_drawn.Max.x + 0.5f) << "clipped away at the right";

    // Pressed at its centre, or at its outer edge, and dragged left: the value follows.
    const float y = s.area.GetCenter().y;
    const float third = s.area.GetWidth() / 3.0f;
    // A dx of 0 presses at the knob's centre, and 7 presses near its outer edge, still within
    // reach.
    for (const float dx : {0.0f, 7.0f}) {
        s.value = 100.0f;
        // Dragging a third of the width left from 100 leaves 66.67, rounded to 67.
        gui.drag(ImVec2(s.area.Max.x + dx, y), ImVec2(s.area.Max.x - third, y), draw, 3);
        EXPECT_EQ(s.value, 67.0f) << "pressed " << dx << " px right of the end";
        gui.frame(draw);
    }

    // The same at 0 % on the left.
    s.value = 0.0f;
    gui.frame(draw);
    EXPECT_NEAR(s.knob_drawn.GetCenter().x, s.area.Min.x, 0.5f);
    EXPECT_LE(s.clip.Min.x, s.knob_drawn.Min.x - 0.5f) << "clipped away at the left";
    // Dragging from 7 px left of the start to a third of the way in gives 33.33, rounded to 33.
    gui.drag(ImVec2(s.area.Min.x - 7.0f, y), ImVec2(s.area.Min.x + third, y), draw, 3);
    EXPECT_EQ(s.value, 33.0f);

    // A value beyond the range is grabbed at the track's end, where its knob is drawn.
    s.value = 150.0f;
    gui.frame(draw);
    EXPECT_NEAR(s.knob_drawn.GetCenter().x, s.area.Max.x, 0.5f);
    // Pressing 3 px past the end, on the knob drawn there, and dragging to two thirds gives 67.
    gui.drag(ImVec2(s.area.Max.x + 3.0f, y), ImVec2(s.area.Max.x - third, y), draw, 3);
    EXPECT_EQ(s.value, 67.0f);

    // Beyond the knob's reach nothing is pressed.
    s.value = 100.0f;
    // One pixel beyond the knob's reach the press misses, and the drag leaves 100.
    gui.drag(ImVec2(s.area.Max.x + SLIDER_KNOB_REACH + 1.0f, y), ImVec2(s.area.Max.x - third, y), draw, 3);
    EXPECT_EQ(s.value, 100.0f);
}

// How many vertices of the draw list carry the colour.
int vertices_of_colour(ImU32 colour) {
    int n = 0;
    // Reads the current window's draw list, so it must be called inside the hosted body.
    const ImDrawList* list = ImGui::GetWindowDrawList();
    for (const ImDrawVert& v : list->VtxBuffer) n += v.col == colour ? 1 : 0;
    return n;
}

TEST(CustomSlider, KnobColours) {
    HeadlessGui gui;
    const ThemeColors colors = theme_colors(true);
    const ImU32 orange = IM_COL32(255, 140, 0, 255);
    gui.frame(hosted([&] {
        float v = 50.0f;
        // A given colour paints the whole knob.
        custom_slider(v, {0.0f, 100.0f}, "Trigger Point", "%", orange);
        EXPECT_GT(vertices_of_colour(orange), 0);
        EXPECT_EQ(vertices_of_colour(colors.knob_ring), 0) << "the ring takes the given colour too";
    }));
    gui.frame(hosted([&] {
        float v = 50.0f;
        // With no colour given, the theme's knob ring colour appears.
        custom_slider(v, {0.0f, 100.0f}, "Trigger Point", "%");
        EXPECT_EQ(vertices_of_colour(orange), 0);
        EXPECT_GT(vertices_of_colour(colors.knob_ring), 0);
    }));
    gui.frame(hosted([&] {
        float v = 50.0f;
        custom_slider(v, {0.0f, 100.0f}, "LED Brightness", "%", colors.accent);
        EXPECT_EQ(vertices_of_colour(colors.knob_ring), 0) << "fully accent, ring included";
    }));
}

TEST(CustomSlider, SameLabelInTwoColumnsKeepsTwoSliders) {
    HeadlessGui gui;
    float left = 5.0f;
    float right = 5.0f;
    ImRect right_area;
    const auto draw = hosted([&] {
        // The child name "c" and the label are the same under two different ID prefixes, so each
        // slider has its own ID.
        ImGui::PushID("Clutch");
        ImGui::BeginChild("c", ImVec2(400, 60));
        custom_slider(left, {0.0f, 25.0f}, "Accuracy Levels", "");
        ImGui::EndChild();
        ImGui::PopID();
        ImGui::SameLine();
        ImGui::PushID("Throttle");
        ImGui::BeginChild("c", ImVec2(400, 60));
        custom_slider(right, {0.0f, 25.0f}, "Accuracy Levels", "");
        right_area = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
        ImGui::EndChild();
        ImGui::PopID();
    });
    gui.frame(draw);
    // Half the drag height above the item's bottom is the middle of the right slider's drag area.
    const float y = right_area.Max.y - SLIDER_DRAG_HEIGHT * 0.5f;
    gui.drag(ImVec2(right_area.Min.x + 40.0f, y), ImVec2(right_area.Max.x, y), draw, 3);
    EXPECT_EQ(right, 25.0f);
    // The left slider, which has the same label, keeps its value.
    EXPECT_EQ(left, 5.0f);
}

}  // namespace
}  // namespace quarven::testing
