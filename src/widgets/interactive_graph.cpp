/*
 * Runs the curve graph for one frame. show_curve_graph first makes sure the display points exist
 * (init_display_points), then advances a running preset animation (animate_curve), then passes the
 * record's fields to the plot, whose contents callback build_curve_plot draws the curve and
 * handles dragging. display_points, animation_target and dragging_point_index live in the channel
 * record, so they persist across frames. output_curve is rewritten from the drawn points, rounded,
 * after each animation step and each drag. The animation step runs before drawing, and a drag
 * inside the callback clears animation_target, so a running glide stops from the next frame on.
 */
#include "widgets/interactive_graph.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "app/frame.hpp"
#include "app/theme.hpp"
#include "config/builtin.hpp"
#include "widgets/number_conversion.hpp"

namespace quarven {

// Display points that already exist are kept as they are.
void init_display_points(CurveFields& curve) {
    if (curve.display_points) return;
    // A record whose preset number is set shows, and from now on holds, that preset's curve.
    if (curve.output_curve_preset >= 1 && curve.output_curve_preset <= CURVE_PRESET_COUNT) {
        // Preset numbers count from 1: preset 3 loads curve_preset_points(2).
        curve.output_curve = curve_preset_points(static_cast<std::uint8_t>(curve.output_curve_preset - 1));
    }
    std::vector<Point2> points;
    points.reserve(curve.output_curve.size());
    for (std::size_t i = 0; i < curve.output_curve.size(); ++i) {
        // Point i stands at x = 20 * i, so six points span x 0 to 100, the range the grid marks
        // cover.
        points.emplace_back(CURVE_POINT_SPACING * static_cast<double>(i), static_cast<double>(curve.output_curve[i]));
    }
    curve.display_points = std::move(points);
}

bool animate_curve(CurveFields& curve, double dt) {
    if (!curve.animation_target) return false;
    // A target without drawn points has nothing to move, so it is dropped.
    if (!curve.display_points) {
        curve.animation_target.reset();
        return false;
    }
    // The cap keeps a long pause between frames from overshooting: with rate 10, a 0.1 s step
    // covers exactly the remaining gap (factor 10 * 0.1 = 1); a larger dt would carry the point
    // past its target.
    dt = std::min(dt, CURVE_ANIMATION_MAX_STEP);
    std::vector<Point2>& display = *curve.display_points;
    const std::vector<Point2>& target = *curve.animation_target;
    bool moving = false;
    // Only indices present in both vectors move; extra display points stay where they are.
    const std::size_t n = std::min(display.size(), target.size());
    for (std::size_t i = 0; i < n; ++i) {
        const double d = target[i].second - display[i].second;
        if (std::abs(d) > CURVE_ANIMATION_SNAP) {
            // An exponential approach: each frame closes rate * dt of the gap, which at 60 fps is
            // about 10 * 0.0167, or 17 %.
            display[i].second += d * CURVE_ANIMATION_RATE * dt;
            moving = true;
        } else {
            // Within 0.01 of its target a point snaps onto it, so the animation ends after a
            // finite number of frames.
            display[i].second = target[i].second;
        }
    }
    // The stored curve follows the animation on every frame, the last one included.
    curve.output_curve.resize(display.size());
    // rounded_u32 rounds halves away from zero and saturates, so a negative height stores 0.
    for (std::size_t i = 0; i < display.size(); ++i) curve.output_curve[i] = rounded_u32(display[i].second);
    if (!moving) curve.animation_target.reset();
    return moving;
}

std::vector<Point2> catmull_rom_sample(const std::vector<Point2>& points) {
    const std::size_t n = points.size();
    // Zero or one point makes no segment and is returned unchanged.
    if (n <= 1) return points;
    std::vector<Point2> extended;
    extended.reserve(n + 2);
    extended.push_back(points.front());
    extended.insert(extended.end(), points.begin(), points.end());
    extended.push_back(points.back());

    std::vector<Point2> curve;
    // Segment j runs from point j-1 to point j, with the end points doubled so the first and last
    // segments get a tangent from their only neighbour.
    curve.reserve((n - 1) * CURVE_SAMPLES_PER_SEGMENT + 1);
    for (std::size_t j = 1; j < n; ++j) {
        const Point2& p0 = extended[j - 1];
        const Point2& p1 = extended[j];
        const Point2& p2 = extended[j + 1];
        const Point2& p3 = extended[j + 2];
        auto spline = [](double a0, double a1, double a2, double a3, double t) {
            const double t2 = t * t;
            const double t3 = t2 * t;
            return 0.5 * (2.0 * a1 + (a2 - a0) * t + (2.0 * a0 - 5.0 * a1 + 4.0 * a2 - a3) * t2 +
                          (-a0 + 3.0 * a1 - 3.0 * a2 + a3) * t3);
        };
        for (int k = 0; k < CURVE_SAMPLES_PER_SEGMENT; ++k) {
            // t takes the values 0, 0.01, ..., 0.99, so each segment starts exactly on its p1 and
            // never reaches p2.
            const double t = static_cast<double>(k) / CURVE_SAMPLES_PER_SEGMENT;
            curve.emplace_back(spline(p0.first, p1.first, p2.first, p3.first, t),
                               spline(p0.second, p1.second, p2.second, p3.second, t));
        }
    }
    // Supplies the end that no segment sample reaches.
    curve.push_back(points.back());
    return curve;
}

std::optional<std::size_t> nearest_curve_point(const std::vector<Point2>& points, Point2 pointer) {
    std::optional<std::size_t> best;
    // Starting from the pick distance means only points strictly closer than 10 plot units can be
    // chosen.
    double best_distance = CURVE_PICK_DISTANCE;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double distance = std::hypot(points[i].first - pointer.first, points[i].second - pointer.second);
        // Strictly nearer only, so the lowest index wins a tie.
        if (distance < best_distance) {
            best_distance = distance;
            best = i;
        }
    }
    return best;
}

double curve_plot_margin(float available_width) {
    // The width counts as at least 100 px. 1000 / (w - 20) is the number of plot units that covers
    // 10 px when 100 units fill w - 20 px. Example: a width of 520 gives 1000 / 500 = 2 units on
    // each side.
    const double width = std::max(static_cast<double>(available_width), 100.0);
    return 1000.0 / std::max(width - 20.0, 1.0);
}

std::vector<plot::GridMark> curve_grid_spacer(const plot::GridInput&) {
    // Fixed marks whatever the visible range is; the plot keeps only those inside it.
    return {{0.0, 100.0}, {20.0, 100.0}, {40.0, 100.0}, {60.0, 100.0}, {80.0, 100.0}, {100.0, 100.0}};
}

void build_curve_plot(plot::PlotUi& plot, CurvePlotCapture c) {
    if (!c.display_points) return;
    std::vector<Point2>& display = *c.display_points;

    // Drawn from the points as they stand before this frame's drag is applied below, so an edit
    // shows on the next frame.
    const std::vector<Point2> curve = catmull_rom_sample(display);
    std::vector<Point2> area;
    if (!curve.empty()) {
        area.reserve(curve.size() + 2);
        // Closes the area down to y = 0 under the first and the last sample. The "Area" item has
        // line width 0 and fill_to 0.0, so it is filled but gets no outline.
        area.emplace_back(curve.front().first, 0.0);
        area.insert(area.end(), curve.begin(), curve.end());
        area.emplace_back(curve.back().first, 0.0);
    }
    plot.line("Area", std::move(area), (c.accent & ~IM_COL32_A_MASK) | (60u << IM_COL32_A_SHIFT), 0.0f, 0.0);
    plot.line("Curve", curve, c.accent, CURVE_LINE_WIDTH);
    // One points item per control point, all under the same name.
    for (const Point2& p : display) plot.points("Control Point", {p}, c.text_color, CURVE_POINT_RADIUS);

    std::optional<Point2> pointer = plot.pointer_coordinate();
    if (!pointer) return;
    if (plot.dragged()) {
        // In a drag frame the view on screen is the one from before this frame's movement.
        const Point2 delta = plot.pointer_coordinate_drag_delta();
        pointer->first -= delta.first;
        pointer->second -= delta.second;
    }

    if (plot.drag_started()) {
        // The dragged point is chosen once, at drag start; a drag that starts away from every
        // point moves nothing until it is released.
        const std::optional<std::size_t> nearest = nearest_curve_point(display, *pointer);
        if (nearest) {
            c.dragging_point_index = *nearest;
        } else {
            c.dragging_point_index.reset();
        }
    }
    if (plot.dragged()) {
        // Any drag on the graph stops a running animation where it is.
        c.animation_target.reset();
        // The index is checked against the current size because it persists in the record across
        // frames.
        if (c.dragging_point_index && *c.dragging_point_index < display.size()) {
            const std::size_t i = static_cast<std::size_t>(*c.dragging_point_index);
            // Only the height changes, limited to 0..100; x stays on its fixed spacing.
            const double y = std::clamp(pointer->second, 0.0, 100.0);
            display[i].second = y;
            if (i < c.output_curve.size()) c.output_curve[i] = rounded_u32(y);
            // A curve edited by hand no longer matches a preset, so the preset number is cleared.
            c.output_curve_preset = 0;
        }
    }
    if (plot.drag_stopped()) c.dragging_point_index.reset();
}

plot::PlotConfig curve_plot_config(std::string_view name, float available_width) {
    const double margin = curve_plot_margin(available_width);
    plot::PlotConfig config;
    config.id = name;
    config.height = CURVE_PLOT_HEIGHT;
    config.include_x = {-margin, 100.0 + margin};
    config.include_y = {-5.0, 105.0};
    config.x_grid_spacer = curve_grid_spacer;
    config.y_grid_spacer = curve_grid_spacer;
    return config;
}

// CurveFields holds references, so this by-value parameter still edits the record.
void show_curve_graph(std::string_view name, CurveFields curve) {
    init_display_points(curve);
    // While a point is still moving, the next frame is wanted at once.
    if (animate_curve(curve, static_cast<double>(ImGui::GetIO().DeltaTime)))
        request_repaint_after(std::chrono::milliseconds(0));

    const ThemeColors colors = current_theme_colors();
    // The callback captures curve and colors by reference and is run by show_plot within this
    // call.
    plot::show_plot(curve_plot_config(name, ImGui::GetContentRegionAvail().x), [&](plot::PlotUi& plot) {
        build_curve_plot(plot,
                         CurvePlotCapture{curve.display_points, colors.accent, colors.text, curve.dragging_point_index,
                                          curve.animation_target, curve.output_curve, curve.output_curve_preset});
    });
}

}  // namespace quarven
