// The curve graph: its steps on their own, its plot contents, and dragging and animating it
// through the headless GUI.

#include "widgets/interactive_graph.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/frame.hpp"
#include "app/theme.hpp"
#include "config/builtin.hpp"
#include "widgets/channel_widgets.hpp"
#include "widget_harness.hpp"

namespace quarven::testing {
namespace {

// Tests the curve graph at three levels: the free steps (spline sampling, nearest-point picking,
// display-point setup, animation, margin and grid marks), the plot contents that build_curve_plot
// adds to a PlotUi fed a hand-made Interaction, and whole frames through HeadlessGui with real
// mouse moves and clicks. A channel's curve lives in PedalChannelConfig as the stored integers
// output_curve, the drawn doubles display_points, dragging_point_index, animation_target and
// output_curve_preset, and the tests check that these stay in step. Helpers place values 20 units
// apart on x, so six values span x 0..100, and convert plot values to screen positions with the
// margin and bounds the graph itself uses.
std::vector<Point2> points_of(const std::vector<std::uint32_t>& values) {
    std::vector<Point2> out;
    for (std::size_t i = 0; i < values.size(); ++i) out.emplace_back(20.0 * static_cast<double>(i), values[i]);
    return out;
}

// The stored curve is the straight line y = x at the six x positions that points_of uses.
PedalChannelConfig linear_channel() {
    PedalChannelConfig c;
    c.output_curve = {0, 20, 40, 60, 80, 100};
    return c;
}

// ---- Steps --------------------------------------------------------------------------------

TEST(CurveGraphSteps, SamplingPassesThroughEveryPoint) {
    const std::vector<Point2> six = points_of({0, 40, 70, 85, 95, 100});
    // Each segment yields 100 samples and the last point is added once: six points give 5 × 100 +
    // 1 = 501, so point i sits at index i × 100, and two points give 101.
    const std::vector<Point2> curve = catmull_rom_sample(six);
    ASSERT_EQ(curve.size(), 501u);
    for (std::size_t i = 0; i < six.size(); ++i) {
        EXPECT_DOUBLE_EQ(curve[i * 100].first, six[i].first);
        EXPECT_DOUBLE_EQ(curve[i * 100].second, six[i].second);
    }
    // A straight line stays straight (the doubled end points bend nothing off the line).
    for (const Point2& p : catmull_rom_sample(points_of({0, 20, 40, 60, 80, 100}))) {
        EXPECT_NEAR(p.second, p.first, 1e-9);
    }
    // The middle of a segment, from the spline's formula with t = 0.5.
    const Point2 mid = curve[150];
    const double expect_y =
        0.5 * (2 * 40 + (70 - 0) * 0.5 + (2 * 0 - 5 * 40 + 4 * 70 - 85) * 0.25 + (-0 + 3 * 40 - 3 * 70 + 85) * 0.125);
    EXPECT_NEAR(mid.second, expect_y, 1e-9);

    // A single point comes back unchanged and an empty input stays empty; neither has a segment to
    // sample.
    EXPECT_EQ(catmull_rom_sample({{20.0, 30.0}}), (std::vector<Point2>{{20.0, 30.0}}));
    EXPECT_TRUE(catmull_rom_sample({}).empty());
    EXPECT_EQ(catmull_rom_sample(points_of({10, 90})).size(), 101u);
}

TEST(CurveGraphSteps, NearestPointWithinTenUnitsLowestIndexOnTies) {
    const std::vector<Point2> pts = points_of({0, 20, 40, 60, 80, 100});
    // (41, 43) lies about 3.2 from (40, 40), well inside the radius.
    EXPECT_EQ(nearest_curve_point(pts, {41.0, 43.0}), 2u);
    const std::vector<Point2> pair{{0.0, 50.0}, {10.0, 50.0}};
    EXPECT_EQ(nearest_curve_point(pair, {5.0, 53.0}), 0u) << "equally near: the lower index";
    // (46, 48) is exactly sqrt(36 + 64) = 10 from (40, 40), so a pick needs a distance strictly
    // below 10; at 47.99 it is just under.
    EXPECT_EQ(nearest_curve_point(pts, {46.0, 48.0}), std::nullopt) << "exactly 10 away is too far";
    EXPECT_EQ(nearest_curve_point(pts, {46.0, 47.99}), 2u);
    // The closest point, (40, 40), is about 41 away.
    EXPECT_EQ(nearest_curve_point(pts, {50.0, 0.0}), std::nullopt);
    EXPECT_EQ(nearest_curve_point({}, {0.0, 0.0}), std::nullopt);
}

TEST(CurveGraphSteps, InitialisationTakesThePresetOverTheStoredCurve) {
    PedalChannelConfig c;
    c.output_curve = {1, 2, 3, 4, 5, 6};
    // The preset is stored one above the index that curve_preset_points takes, so 3 selects preset
    // index 2 and 0 means no preset.
    c.output_curve_preset = 3;
    // f refers to c's own fields: what init_display_points writes through f is read back from c.
    CurveFields f = curve_fields(c);
    init_display_points(f);
    EXPECT_EQ(c.output_curve, curve_preset_points(2));
    EXPECT_EQ(c.display_points, points_of(curve_preset_points(2)));

    // 0 and the out-of-range values 6 and 4000000000 select no preset, so the stored curve is
    // drawn as it is.
    for (std::uint32_t preset : {0u, 6u, 4000000000u}) {
        PedalChannelConfig free;
        free.output_curve = {1, 2, 3, 4, 5, 6};
        free.output_curve_preset = preset;
        CurveFields ff = curve_fields(free);
        init_display_points(ff);
        EXPECT_EQ(free.output_curve, (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6})) << preset;
        EXPECT_EQ(free.display_points, points_of({1, 2, 3, 4, 5, 6}));
    }

    // Existing points are kept.
    c.display_points = std::vector<Point2>{{0.0, 50.0}};
    init_display_points(f);
    EXPECT_EQ(c.display_points->size(), 1u);
}

TEST(CurveGraphSteps, AnimationApproachesSnapsAndEnds) {
    PedalChannelConfig c = linear_channel();
    CurveFields f = curve_fields(c);
    init_display_points(f);
    c.animation_target = points_of({0, 40, 70, 85, 95, 100});

    // A step of 0.05 s moves each point by 10 × 0.05 = half its remaining distance: 20→40 becomes
    // 30, 40→70 becomes 55, 60→85 becomes 72.5, and 80→95 becomes 87.5, which is stored as 88.
    EXPECT_TRUE(animate_curve(f, 0.05));  // half of each distance
    EXPECT_DOUBLE_EQ((*c.display_points)[1].second, 30.0);
    EXPECT_DOUBLE_EQ((*c.display_points)[2].second, 55.0);
    EXPECT_DOUBLE_EQ((*c.display_points)[3].second, 72.5);
    EXPECT_EQ(c.output_curve, (std::vector<std::uint32_t>{0, 30, 55, 73, 88, 100})) << "rounded half away from zero";
    EXPECT_TRUE(c.animation_target.has_value());

    // A long pause counts as 0.1 s: exactly onto the target, never past it.
    EXPECT_TRUE(animate_curve(f, 5.0));
    EXPECT_DOUBLE_EQ((*c.display_points)[3].second, 85.0);
    EXPECT_FALSE(animate_curve(f, 0.016));
    EXPECT_FALSE(c.animation_target.has_value());
    EXPECT_EQ(c.output_curve, (std::vector<std::uint32_t>{0, 40, 70, 85, 95, 100}));

    // Within 0.01 a point snaps; the animation ends in that frame.
    c.animation_target = points_of({0, 40, 70, 85, 95, 100});
    (*c.display_points)[1].second = 40.009;
    // The other points already sit on their targets, so snapping the last one ends the animation
    // in this same frame.
    EXPECT_FALSE(animate_curve(f, 0.016));
    EXPECT_DOUBLE_EQ((*c.display_points)[1].second, 40.0);
    EXPECT_FALSE(c.animation_target.has_value());

    // Without drawn points the target is simply dropped.
    PedalChannelConfig bare = linear_channel();
    bare.animation_target = points_of({0, 40, 70, 85, 95, 100});
    CurveFields fb = curve_fields(bare);
    // display_points was never set up here, so no point moves and output_curve keeps the straight
    // line.
    EXPECT_FALSE(animate_curve(fb, 0.016));
    EXPECT_FALSE(bare.animation_target.has_value());
    EXPECT_EQ(bare.output_curve, (std::vector<std::uint32_t>{0, 20, 40, 60, 80, 100}));
}

TEST(CurveGraphSteps, MarginKeepsTenPixelsAndGridMarks) {
    for (float width : {100.0f, 300.0f, 412.0f, 1340.0f}) {
        // The margin m, in plot units, satisfies m · w / (100 + 2m) = 10, that is m = 1000 / (w −
        // 20). For w = 300 this gives 1000 / 280 ≈ 3.57 units.
        const double m = curve_plot_margin(width);
        const double px_per_unit = width / (100.0 + 2.0 * m);
        EXPECT_NEAR(m * px_per_unit, 10.0, 1e-9) << width;
    }
    // Widths below 100 are treated as 100, so the margin is 1000 / (100 − 20) = 12.5.
    EXPECT_DOUBLE_EQ(curve_plot_margin(20.0f), 1000.0 / 80.0) << "narrow regions count as 100 px";
    // The marks stay at 0, 20, … 100 with step_size 100 whatever range is passed, here −3..42.
    const auto marks = curve_grid_spacer({-3.0, 42.0});
    ASSERT_EQ(marks.size(), 6u);
    for (std::size_t i = 0; i < marks.size(); ++i) {
        EXPECT_DOUBLE_EQ(marks[i].value, 20.0 * static_cast<double>(i));
        EXPECT_DOUBLE_EQ(marks[i].step_size, 100.0);
    }
}

// The axis marks lie beside the data area, never under a curve point: every point lies on an x
// grid line, and the first one 10 px from the left edge, so marks inside the area would meet
// them. All twelve marks are shown, each once and none over another.
TEST(CurveGraphLayout, AxisMarksStayOutsideTheDataArea) {
    // Twelve marks means six per axis, 0 to 100 in steps of 20.
    HeadlessGui gui;
    for (const float width : {140.0f, 366.0f, 1000.0f}) {
        gui.frame(hosted([&] {
            const ImRect frame(HOST_ORIGIN.x, HOST_ORIGIN.y, HOST_ORIGIN.x + width, HOST_ORIGIN.y + 200.0f);
            const plot::PlotLayout layout = plot::plot_layout(curve_plot_config("Brake", width), frame);
            ASSERT_EQ(layout.marks.size(), 12u) << width;
            EXPECT_TRUE(frame.Contains(layout.data)) << width;
            // The marks may take at most 40 px of the width and 20 px of the height from the data
            // area.
            EXPECT_GT(layout.data.GetWidth(), width - 40.0f) << width;
            EXPECT_GT(layout.data.GetHeight(), 180.0f) << width;
            std::vector<std::string> texts;
            for (std::size_t i = 0; i < layout.marks.size(); ++i) {
                const plot::AxisMark& mark = layout.marks[i];
                texts.push_back(mark.text);
                EXPECT_TRUE(frame.Contains(mark.box)) << width << " " << mark.text;
                EXPECT_FALSE(layout.data.Overlaps(mark.box)) << width << " " << mark.text;
                for (std::size_t j = 0; j < i; ++j) EXPECT_FALSE(layout.marks[j].box.Overlaps(mark.box)) << width;
            }
            EXPECT_EQ(texts, (std::vector<std::string>{"0", "20", "40", "60", "80", "100", "0", "20", "40", "60", "80",
                                                       "100"}));
        }));
    }
}

// ---- Plot contents ------------------------------------------------------------------------

constexpr ImU32 ACCENT = IM_COL32(37, 169, 149, 255);
// The area fill reuses ACCENT's red, green and blue with alpha 60; MARKER colours the control
// points.
constexpr ImU32 MARKER = IM_COL32(255, 255, 255, 255);

// A plot of 400 x 200 px over x -10..110 and y -5..105, with the given pointer and drag state.
plot::PlotUi test_plot(Interaction input = {}) {
    // Every test plot is 400 × 200 px, whatever rectangle the caller's Interaction carried.
    input.rect = ImRect(0, 0, 400, 200);
    return plot::PlotUi(input.rect, plot::Bounds{-10.0, 110.0, -5.0, 105.0}, input);
}

void run_contents(plot::PlotUi& plot, PedalChannelConfig& c) {
    // The capture holds the channel's own fields, so picks, drags and stopped animations written
    // by build_curve_plot show up in c.
    build_curve_plot(plot, CurvePlotCapture{c.display_points, ACCENT, MARKER, c.dragging_point_index,
                                            c.animation_target, c.output_curve, c.output_curve_preset});
}

TEST(CurvePlot, AreaCurveAndMarkersInDrawingOrder) {
    PedalChannelConfig c = linear_channel();
    c.display_points = points_of({0, 40, 70, 85, 95, 100});
    plot::PlotUi plot = test_plot();
    run_contents(plot, c);
    const auto& items = plot.items();
    // Eight items: the filled area, the curve, and one marker for each of the six points.
    ASSERT_EQ(items.size(), 8u);
    EXPECT_EQ(items[0].name, "Area");
    // The area is the 501 curve samples plus one point at y = 0 on each end, (0, 0) and (100, 0),
    // which closes the shape down to fill_to = 0.
    EXPECT_EQ(items[0].points.size(), 503u);
    EXPECT_EQ(items[0].points.front(), (Point2{0.0, 0.0}));
    EXPECT_EQ(items[0].points.back(), (Point2{100.0, 0.0}));
    EXPECT_EQ(items[0].color, IM_COL32(37, 169, 149, 60));
    EXPECT_EQ(items[0].width, 0.0f);
    EXPECT_EQ(items[0].fill_to, 0.0);
    EXPECT_EQ(items[1].name, "Curve");
    EXPECT_EQ(items[1].points.size(), 501u);
    EXPECT_EQ(items[1].color, ACCENT);
    EXPECT_EQ(items[1].width, 2.0f);
    EXPECT_FALSE(items[1].fill_to.has_value());
    for (std::size_t i = 0; i < 6; ++i) {
        const plot::Item& marker = items[2 + i];
        EXPECT_EQ(marker.name, "Control Point");
        EXPECT_EQ(marker.kind, plot::ItemKind::Points);
        EXPECT_EQ(marker.points, (std::vector<Point2>{(*c.display_points)[i]}));
        EXPECT_EQ(marker.color, MARKER);
        EXPECT_EQ(marker.radius, 6.0f);
    }
}

TEST(CurvePlot, OnePointNoPointAndNoDisplayPoints) {
    PedalChannelConfig one;
    one.display_points = std::vector<Point2>{{0.0, 30.0}};
    plot::PlotUi p1 = test_plot();
    run_contents(p1, one);
    ASSERT_EQ(p1.items().size(), 3u);
    // A single point still gets an area closed down to y = 0 at its own x, a one-sample curve and
    // one marker, three items in all.
    EXPECT_EQ(p1.items()[0].points, (std::vector<Point2>{{0.0, 0.0}, {0.0, 30.0}, {0.0, 0.0}}));
    EXPECT_EQ(p1.items()[1].points, (std::vector<Point2>{{0.0, 30.0}}));

    PedalChannelConfig none;
    none.display_points = std::vector<Point2>{};
    plot::PlotUi p0 = test_plot();
    run_contents(p0, none);
    // An empty list still adds the area and the curve, both with no points.
    ASSERT_EQ(p0.items().size(), 2u) << "area and curve, both empty; no marker";
    EXPECT_TRUE(p0.items()[0].points.empty());
    EXPECT_TRUE(p0.items()[1].points.empty());

    PedalChannelConfig absent = linear_channel();
    Interaction dragging;
    dragging.pointer = ImVec2(200, 100);
    dragging.drag_started = dragging.dragged = true;
    plot::PlotUi pa = test_plot(dragging);
    run_contents(pa, absent);
    // Without display_points nothing is added to the plot, and even a drag start over the middle
    // picks nothing.
    EXPECT_TRUE(pa.items().empty());
    EXPECT_FALSE(absent.dragging_point_index.has_value()) << "nothing is handled without drawn points";
}

// Screen position of a plot value in test_plot().
ImVec2 at(Point2 v) { return test_plot().position_from_value(v); }

TEST(CurvePlot, DragStartPicksAtThePositionBeforeThisFramesMovement) {
    PedalChannelConfig c = linear_channel();
    c.output_curve_preset = 2;
    c.display_points = points_of({0, 20, 40, 60, 80, 100});
    Interaction start;
    start.drag_started = start.dragged = true;
    // The pointer is now near point 3, but came there in this frame from point 2.
    start.pointer = at({60.0, 58.0});
    const ImVec2 before = at({40.0, 42.0});
    start.pointer_delta = ImVec2(start.pointer->x - before.x, start.pointer->y - before.y);
    plot::PlotUi p = test_plot(start);
    run_contents(p, c);
    EXPECT_EQ(c.dragging_point_index, 2u);
    // The picked point also takes the value at the earlier position, so point 2 shows 42 and
    // stores 42, and preset 0 marks the curve as edited by hand.
    EXPECT_NEAR((*c.display_points)[2].second, 42.0, 1e-4) << "the value on screen, one frame behind";
    EXPECT_EQ(c.output_curve[2], 42u);
    EXPECT_EQ(c.output_curve_preset, 0u);
}

TEST(CurvePlot, DragClampsRoundsAndStops) {
    struct Row {
        double pointer_y;
        double shown;
        std::uint32_t stored;
    };
    // Each row gives a pointer y, the drawn value and the stored value: 130 clamps to 100, −20
    // clamps to 0, 42.5 is drawn as is and stored as 43, and 57.49 is stored as 57.
    const Row rows[] = {{130.0, 100.0, 100}, {-20.0, 0.0, 0}, {42.5, 42.5, 43}, {57.49, 57.49, 57}};
    for (const Row& row : rows) {
        PedalChannelConfig c = linear_channel();
        c.display_points = points_of({0, 20, 40, 60, 80, 100});
        c.dragging_point_index = 4;
        Interaction drag;
        drag.dragged = true;
        drag.pointer = at({80.0, row.pointer_y});
        plot::PlotUi p = test_plot(drag);
        run_contents(p, c);
        EXPECT_NEAR((*c.display_points)[4].second, row.shown, 1e-4) << row.pointer_y;
        EXPECT_EQ((*c.display_points)[4].first, 80.0) << "x never moves";
        EXPECT_EQ(c.output_curve[4], row.stored) << row.pointer_y;
    }

    PedalChannelConfig c = linear_channel();
    c.display_points = points_of({0, 20, 40, 60, 80, 100});
    c.dragging_point_index = 4;
    Interaction stop;
    // Only drag_stopped is set, so the index is cleared and the point stays at 80 although the
    // pointer is at 10.
    stop.drag_stopped = true;
    stop.pointer = at({80.0, 10.0});
    plot::PlotUi p = test_plot(stop);
    run_contents(p, c);
    EXPECT_FALSE(c.dragging_point_index.has_value());
    EXPECT_EQ(c.output_curve[4], 80u) << "the stop frame moves nothing";
}

TEST(CurvePlot, DragAwayFromThePointsOnlyStopsTheAnimation) {
    PedalChannelConfig c = linear_channel();
    c.output_curve_preset = 2;
    c.display_points = points_of({0, 30, 55, 72, 88, 100});
    c.animation_target = points_of({0, 40, 70, 85, 95, 100});
    Interaction start;
    start.drag_started = start.dragged = true;
    // (50, 5) is far from every point, the nearest being (40, 30) at about 27, so nothing is
    // picked. The glide is still dropped, leaving the points at their intermediate heights, and
    // the preset is kept.
    start.pointer = at({50.0, 5.0});
    plot::PlotUi p = test_plot(start);
    run_contents(p, c);
    EXPECT_FALSE(c.dragging_point_index.has_value());
    EXPECT_FALSE(c.animation_target.has_value());
    EXPECT_EQ(*c.display_points, points_of({0, 30, 55, 72, 88, 100})) << "the curve stays where it was";
    EXPECT_EQ(c.output_curve_preset, 2u);
}

TEST(CurvePlot, UnknownPointerHandlesNothingAndShortCurvesAreSafe) {
    PedalChannelConfig c = linear_channel();
    c.display_points = points_of({0, 20, 40, 60, 80, 100});
    c.dragging_point_index = 1;
    Interaction blind;
    // With no pointer position neither the drag nor the stop is handled, so the index and the
    // point both stay as they were.
    blind.dragged = blind.drag_stopped = true;  // no pointer position
    plot::PlotUi p = test_plot(blind);
    run_contents(p, c);
    EXPECT_EQ(c.dragging_point_index, 1u);
    EXPECT_EQ((*c.display_points)[1].second, 20.0);

    // More drawn points than stored values: the point moves, the stored curve stays.
    PedalChannelConfig short_curve;
    // Only two stored values against three drawn points, so index 2 has no stored value to update.
    short_curve.output_curve = {0, 20};
    short_curve.output_curve_preset = 1;
    short_curve.display_points = points_of({0, 20, 40});
    short_curve.dragging_point_index = 2;
    Interaction drag;
    drag.dragged = true;
    drag.pointer = at({40.0, 70.0});
    plot::PlotUi p2 = test_plot(drag);
    run_contents(p2, short_curve);
    EXPECT_NEAR((*short_curve.display_points)[2].second, 70.0, 1e-4);
    EXPECT_EQ(short_curve.output_curve, (std::vector<std::uint32_t>{0, 20}));

    // An index beyond the drawn points changes nothing.
    short_curve.dragging_point_index = 7;
    plot::PlotUi p3 = test_plot(drag);
    run_contents(p3, short_curve);
    EXPECT_EQ(short_curve.display_points->size(), 3u);
}

// ---- Through the headless GUI -------------------------------------------------------------

// A graph hosted at the window's origin, as wide as the window allows.
struct GraphPage {
    // width is taken from the content region on every frame, so data() and screen() are only
    // meaningful after a frame has been drawn.
    PedalChannelConfig channel = linear_channel();
    float width = 0.0f;

    std::function<void()> draw() {
        return hosted([this] {
            width = ImGui::GetContentRegionAvail().x;
            show_curve_graph("Throttle", channel);
        });
    }

    // The area the values are drawn in.
    ImRect data() const {
        // Rebuilds the 200 px high frame at HOST_ORIGIN that the graph lays itself out in, so the
        // data area matches the one on screen.
        const ImRect frame(HOST_ORIGIN.x, HOST_ORIGIN.y, HOST_ORIGIN.x + width, HOST_ORIGIN.y + 200.0f);
        return plot::plot_layout(curve_plot_config("Throttle", width), frame).data;
    }

    // Where a plot value lies on screen.
    ImVec2 screen(Point2 v) const {
        const double m = curve_plot_margin(width);
        // The x bounds widen 0..100 by the margin on both sides and y runs from −5 to 105, the
        // same mapping the graph uses.
        const plot::PlotUi p(data(), plot::Bounds{-m, 100.0 + m, -5.0, 105.0}, Interaction{});
        return p.position_from_value(v);
    }
};

// Presses at `from`, moves to `to` in steps, waits one still frame there, releases.
void drag_and_settle(HeadlessGui& gui, ImVec2 from, ImVec2 to, const std::function<void()>& draw, int steps = 6) {
    // A hover frame comes first so the GUI knows the pointer before the press. The press gets its
    // own frame, the drag starts only once the pointer moves, and the extra still frame lets the
    // value catch up with its one-frame lag before release.
    gui.mouse_move(from);
    gui.frame(draw);
    gui.mouse_down();
    gui.frame(draw);
    for (int i = 1; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        gui.mouse_move(ImVec2(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t));
        gui.frame(draw);
    }
    gui.frame(draw);
    gui.mouse_up();
    gui.frame(draw);
}

TEST(CurveGraph, FirstFrameShowsTheStoredCurveAndTheFirstPointSitsTenPixelsIn) {
    HeadlessGui gui;
    GraphPage page;
    gui.frame(page.draw());
    EXPECT_EQ(page.channel.display_points, points_of({0, 20, 40, 60, 80, 100}));
    // About 10 px: the margin is reckoned on the region's width, the data area is a little
    // narrower than that by the strip of the y marks.
    EXPECT_NEAR(page.screen({0.0, 0.0}).x, page.data().Min.x + 10.0f, 1.0f);
    EXPECT_NEAR(page.screen({100.0, 0.0}).x, page.data().Max.x - 10.0f, 1.0f);
}

TEST(CurveGraph, DraggingAPointStoresItsValueAndFreesTheCurve) {
    HeadlessGui gui;
    GraphPage page;
    page.channel.output_curve_preset = 1;  // preset 0 is the straight line
    const auto draw = page.draw();
    gui.frame(draw);
    // Drags point 2 from 40 up to 75. Only its stored value changes, and the non-zero preset
    // becomes 0.
    drag_and_settle(gui, page.screen({40.0, 40.0}), page.screen({40.0, 75.0}), draw);
    EXPECT_EQ(page.channel.output_curve, (std::vector<std::uint32_t>{0, 20, 75, 60, 80, 100}));
    EXPECT_EQ(page.channel.output_curve_preset, 0u);
    EXPECT_FALSE(page.channel.dragging_point_index.has_value()) << "released";
}

TEST(CurveGraph, DraggedValueLagsOneFrameBehindThePointer) {
    HeadlessGui gui;
    GraphPage page;
    const auto draw = page.draw();
    gui.frame(draw);
    const ImVec2 p = page.screen({60.0, 60.0});
    gui.mouse_move(p);
    gui.frame(draw);
    gui.mouse_down();
    gui.frame(draw);
    // The press frame came earlier, so this move starts the drag. The start frame judges from the
    // position before the move, which is why point 3 still stores 60.
    gui.mouse_move(ImVec2(p.x, p.y - 20.0f));  // the drag starts in this frame, on point 3
    gui.frame(draw);
    EXPECT_EQ(page.channel.dragging_point_index, 3u);
    EXPECT_EQ(page.channel.output_curve[3], 60u) << "the start frame sees the view before the move";
    gui.mouse_move(ImVec2(p.x, p.y - 40.0f));
    gui.frame(draw);
    const std::uint32_t after_first_move = page.channel.output_curve[3];
    // The y bounds span 110 units over the data area's height. After the second move the value
    // holds only the first 20 px, and the still frame adds the remaining 20.
    const double units_per_px = 110.0 / page.data().GetHeight();
    EXPECT_EQ(after_first_move, static_cast<std::uint32_t>(std::lround(60.0 + 20.0 * units_per_px)));
    gui.frame(draw);  // still: the value catches up with the pointer
    EXPECT_EQ(page.channel.output_curve[3], static_cast<std::uint32_t>(std::lround(60.0 + 40.0 * units_per_px)));
    gui.mouse_up();
    gui.frame(draw);
}

TEST(CurveGraph, DragsBeyondTheGraphClampAndFarDragsMoveNothing) {
    HeadlessGui gui;
    GraphPage page;
    const auto draw = page.draw();
    gui.frame(draw);
    // y = 5 px lies above the data area and clamps to 100; 700 px lies below it and clamps to 0.
    drag_and_settle(gui, page.screen({20.0, 20.0}), ImVec2(page.screen({20.0, 0.0}).x, 5.0f), draw);
    EXPECT_EQ(page.channel.output_curve[1], 100u);
    drag_and_settle(gui, page.screen({80.0, 80.0}), ImVec2(page.screen({80.0, 0.0}).x, 700.0f), draw);
    EXPECT_EQ(page.channel.output_curve[4], 0u);

    const auto before = page.channel.output_curve;
    page.channel.output_curve_preset = 4;
    // (50, 5) is far from every point, so this drag changes neither the curve nor preset 4.
    drag_and_settle(gui, page.screen({50.0, 5.0}), page.screen({50.0, 90.0}), draw);
    EXPECT_EQ(page.channel.output_curve, before);
    EXPECT_EQ(page.channel.output_curve_preset, 4u);
}

// The header of a channel: a click on thumbnail k applies preset k and starts the glide.
void apply_preset_on_click(PedalChannelConfig& c, std::uint8_t preset) {
    // The stored preset number is the index plus one, and the thumbnail is highlighted when it
    // matches. A click stores the preset's values at once and sets them, 20 units apart on x, as
    // the glide target.
    if (curve_preset_thumbnail(preset, c.output_curve_preset == preset + 1u).clicked) {
        c.output_curve_preset = preset + 1u;
        c.output_curve = curve_preset_points(preset);
        std::vector<Point2> target;
        for (std::size_t k = 0; k < c.output_curve.size(); ++k)
            target.emplace_back(20.0 * static_cast<double>(k), c.output_curve[k]);
        c.animation_target = target;
    }
}

TEST(CurveGraph, AThumbnailClickGlidesTheCurveToThePreset) {
    HeadlessGui gui;
    PedalChannelConfig channel = linear_channel();
    ImVec2 thumb;
    const auto draw = hosted([&] {
        thumb = ImGui::GetCursorScreenPos();
        apply_preset_on_click(channel, 1);
        show_curve_graph("Clutch", channel);
    });
    gui.frame(draw);
    // Clicks 15 px inside the thumbnail, which is drawn at the cursor position taken just before
    // it.
    gui.click(ImVec2(thumb.x + 15.0f, thumb.y + 15.0f), draw);
    ASSERT_TRUE(channel.animation_target.has_value());
    EXPECT_EQ(channel.output_curve_preset, 2u);

    // The glide began in the click frame (the graph is drawn after the thumbnail), and the stored
    // curve follows the drawn points on the way.
    gui.frame(draw, 0.05f);
    const std::vector<std::uint32_t> from = {0, 20, 40, 60, 80, 100};
    const std::vector<std::uint32_t> to = curve_preset_points(1);
    for (std::size_t i = 0; i < 6; ++i) {
        double y = from[i];
        y += (to[i] - y) * 10.0 * (1.0 / 60.0);
        y += (to[i] - y) * 10.0 * 0.05;
        EXPECT_EQ(channel.output_curve[i], static_cast<std::uint32_t>(std::lround(y))) << i;
    }
    int frames = 1;
    // The cap of 200 frames keeps a glide that never settles from looping for ever; 60 default
    // frames make one second.
    while (channel.animation_target && frames < 200) {
        gui.frame(draw);
        ++frames;
    }
    EXPECT_FALSE(channel.animation_target.has_value());
    EXPECT_LT(frames, 60) << "settles within a second at 60 frames per second";
    EXPECT_EQ(channel.output_curve, curve_preset_points(1));
    EXPECT_EQ(channel.display_points, points_of(curve_preset_points(1)));
    EXPECT_EQ(channel.output_curve_preset, 2u);
}

TEST(CurveGraph, AGlideAsksForTheNextFrameAtOnceUntilItSettles) {
    HeadlessGui gui;
    GraphPage page;
    gui.frame(page.draw());
    page.channel.animation_target = points_of(curve_preset_points(2));
    Frame moving;
    // Frames drawn while moving is current collect its repaint request; during a glide the next
    // frame is asked for at once.
    detail::set_current_frame(&moving);
    gui.frame(page.draw());
    EXPECT_EQ(moving.repaint_after(), std::chrono::milliseconds(0));
    for (int i = 0; i < 100 && page.channel.animation_target; ++i) gui.frame(page.draw(), 0.1f);
    Frame settled;
    detail::set_current_frame(&settled);
    gui.frame(page.draw());
    // Clearing the current frame keeps later frames from writing into settled after it goes out of
    // scope; once settled, no repaint is requested.
    detail::set_current_frame(nullptr);
    EXPECT_FALSE(settled.repaint_after().has_value());
}

TEST(CurveGraph, ADragDuringTheGlideStopsIt) {
    HeadlessGui gui;
    GraphPage page;
    const auto draw = page.draw();
    gui.frame(draw);
    // The stored curve and preset already name the preset, but the drawn points are still the
    // straight line, as just after a thumbnail click.
    page.channel.output_curve_preset = 2;
    page.channel.output_curve = curve_preset_points(1);
    page.channel.animation_target = points_of(curve_preset_points(1));
    gui.frame(draw, 0.05f);
    // Starting at (50, 2), away from every point, stops the glide after its half step, so the
    // stored curve stays between the line and the preset.
    drag_and_settle(gui, page.screen({50.0, 2.0}), page.screen({50.0, 60.0}), draw);
    EXPECT_FALSE(page.channel.animation_target.has_value());
    EXPECT_NE(page.channel.output_curve, curve_preset_points(1)) << "stopped at intermediate heights";
    EXPECT_EQ(page.channel.output_curve_preset, 2u);
}

TEST(CurveGraph, EachGraphKeepsItsOwnDrag) {
    HeadlessGui gui;
    PedalChannelConfig left = linear_channel();
    PedalChannelConfig right = linear_channel();
    float column = 0.0f;
    const auto draw = hosted([&] {
        column = 400.0f;
        ImGui::BeginChild("left", ImVec2(column, 220));
        show_curve_graph("Brake", left);
        ImGui::EndChild();
        ImGui::SameLine();
        ImGui::BeginChild("right", ImVec2(column, 220));
        show_curve_graph("Throttle", right);
        ImGui::EndChild();
    });
    gui.frame(draw);
    // Point 2 of the right graph: borderless children have no padding; the right one starts
    // after the left one and the item spacing.
    const float right_x = HOST_ORIGIN.x + column + ImGui::GetStyle().ItemSpacing.x;
    const double m = curve_plot_margin(column);
    const ImRect frame(right_x, HOST_ORIGIN.y, right_x + column, HOST_ORIGIN.y + 200.0f);
    const plot::PlotUi p(plot::plot_layout(curve_plot_config("Throttle", column), frame).data,
                         plot::Bounds{-m, 100.0 + m, -5.0, 105.0}, Interaction{});
    // Point 2 of the right graph is dragged from 40 to 90 and the left graph's curve must stay a
    // straight line.
    drag_and_settle(gui, p.position_from_value({40.0, 40.0}), p.position_from_value({40.0, 90.0}), draw);
    EXPECT_EQ(right.output_curve[2], 90u);
    EXPECT_EQ(left.output_curve, (std::vector<std::uint32_t>{0, 20, 40, 60, 80, 100}));
}

}  // namespace
}  // namespace quarven::testing
