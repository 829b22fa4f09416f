#pragma once
// The curve graph of a pedal channel or of the handbrake: the channel's output curve drawn as a
// smooth line over a tinted area, with one marker per curve point. A point is reshaped by
// dragging it up or down; after a preset was picked the drawn points glide to the preset's
// points, and the stored curve follows them on every frame.

#include <imgui.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "config/records.hpp"
#include "widgets/plot.hpp"

namespace quarven {

// The curve fields of a channel record that the graph reads and writes.
struct CurveFields {
    std::vector<std::uint32_t>& output_curve;
    std::uint32_t& output_curve_preset;
    std::optional<std::vector<Point2>>& display_points;
    std::optional<std::vector<Point2>>& animation_target;
    std::optional<std::uint64_t>& dragging_point_index;
};

template <typename Channel>
CurveFields curve_fields(Channel& channel) {
    return CurveFields{channel.output_curve, channel.output_curve_preset, channel.display_points,
                       channel.animation_target, channel.dragging_point_index};
}

inline constexpr double CURVE_POINT_SPACING = 20.0;
inline constexpr double CURVE_ANIMATION_RATE = 10.0;     // per second, exponential approach
inline constexpr double CURVE_ANIMATION_MAX_STEP = 0.1;  // s
inline constexpr double CURVE_ANIMATION_SNAP = 0.01;     // y units
inline constexpr float CURVE_PLOT_HEIGHT = 200.0f;
inline constexpr int CURVE_SAMPLES_PER_SEGMENT = 100;
inline constexpr float CURVE_LINE_WIDTH = 2.0f;
inline constexpr float CURVE_POINT_RADIUS = 6.0f;
inline constexpr double CURVE_PICK_DISTANCE = 10.0;  // plot units

// Draws the graph into the current region for this frame. `name` is the plot's identity and
// must be unique among the graphs on screen ("Throttle", "Brake", "Clutch", "Handbrake").
void show_curve_graph(std::string_view name, CurveFields curve);

inline void show_curve_graph(std::string_view name, PedalChannelConfig& channel) {
    show_curve_graph(name, curve_fields(channel));
}
inline void show_curve_graph(std::string_view name, HandBrakeChannelConfig& channel) {
    show_curve_graph(name, curve_fields(channel));
}

// What the plot's contents callback works on.
struct CurvePlotCapture {
    std::optional<std::vector<Point2>>& display_points;
    ImU32 accent;
    ImU32 text_color;
    std::optional<std::uint64_t>& dragging_point_index;
    std::optional<std::vector<Point2>>& animation_target;
    std::vector<std::uint32_t>& output_curve;
    std::uint32_t& output_curve_preset;
};

// The plot's contents: the area, the curve and the point markers, then the pointer's drag
// start, drag and drag stop on the points.
void build_curve_plot(plot::PlotUi& plot, CurvePlotCapture captured);

// Grid marks of both axes: 0, 20, ..., 100, all with the same step size.
std::vector<plot::GridMark> curve_grid_spacer(const plot::GridInput& input);

// ---- The steps of one frame, each usable on its own --------------------------------------

// Creates the drawn points from the stored curve when there are none; a preset number 1 to 5
// first replaces the stored curve with that preset's points.
void init_display_points(CurveFields& curve);

// One animation step of dt seconds (at most 0.1 s counts). Returns true while a point is still
// moving; ends the animation (drops animation_target) once every point has arrived.
bool animate_curve(CurveFields& curve, double dt);

// The smooth curve through the points: uniform Catmull-Rom, 100 samples per segment, the first
// and last points doubled, the last point appended (six points give 501).
std::vector<Point2> catmull_rom_sample(const std::vector<Point2>& points);

// The index of the point nearest to `pointer` among those closer than 10 plot units (the lowest
// index on equal distances), or none.
std::optional<std::size_t> nearest_curve_point(const std::vector<Point2>& points, Point2 pointer);

// The plot's set-up for a region of the given width: 200 px high, the fixed view with the x
// margin below on each side and y from -5 to 105, the grid marks of curve_grid_spacer.
plot::PlotConfig curve_plot_config(std::string_view name, float available_width);

// The x margin on each side of the plot, in plot units, for an available width in px: the first and the
// last point stay about 10 px inside the plot's edges at any width.
double curve_plot_margin(float available_width);

}  // namespace quarven
