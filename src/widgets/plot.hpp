#pragma once
// A small plotting layer on ImGui's draw list: a plot with an identity and a fixed height, its
// bounds taken from the values it is told to include, no zoom, pan, scroll or reset, grid lines
// and axis marks from a caller-supplied spacer on both axes, line items (optionally filled down
// to a value) and point markers, and the pointer position and drag state handed to the plot's
// contents callback.

#include <imgui.h>
#include <imgui_internal.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/records.hpp"
#include "widgets/widget_support.hpp"

namespace quarven::plot {

// What a grid spacer is asked about: the visible range of one axis.
struct GridInput {
    double bounds_min = 0.0;
    double bounds_max = 1.0;
};

// One grid line and axis mark: its value and the step size it belongs to (lines of equal step
// size are drawn with equal weight).
struct GridMark {
    double value = 0.0;
    double step_size = 1.0;
};

using GridSpacer = std::vector<GridMark> (*)(const GridInput&);

struct Bounds {
    double min_x = 0.0, max_x = 1.0;
    double min_y = 0.0, max_y = 1.0;
};

// How a plot is set up. The view is fixed: it shows exactly the range of the included values.
struct PlotConfig {
    std::string_view id;            // unique among the plots on screen
    float height = 200.0f;          // exact height (also the minimum), in px
    std::vector<double> include_x;  // values the x range must include
    std::vector<double> include_y;  // values the y range must include
    GridSpacer x_grid_spacer = nullptr;
    GridSpacer y_grid_spacer = nullptr;
    bool show_axes = true;  // axis marks (labels) at the grid values
    bool show_grid = true;  // grid lines at the grid values
};

enum class ItemKind : std::uint8_t { Line, Points };

// One item of the plot's contents, in plot units.
struct Item {
    ItemKind kind = ItemKind::Line;
    std::string_view name;
    std::vector<Point2> points;
    ImU32 color = 0;
    float width = 1.0f;             // line width (0: no outline)
    std::optional<double> fill_to;  // line: fill the region between the line and y = fill_to
    float radius = 1.0f;            // point markers
};

// The fill opacity of line items: the fill takes the line's colour made opaque, at this opacity.
inline constexpr float FILL_OPACITY = 0.05f;

// The plot's drawing and interaction context, handed to the contents callback.
class PlotUi {
public:
    // `frame` is the area the bounds are mapped onto (the data area of plot_layout).
    PlotUi(const ImRect& frame, const Bounds& bounds, const Interaction& input);

    // A line through the points; with fill_to, the region down (or up) to that value is filled.
    void line(std::string_view name, std::vector<Point2> points, ImU32 color, float width,
              std::optional<double> fill_to = std::nullopt);
    // Filled circular markers, one per point.
    void points(std::string_view name, std::vector<Point2> points, ImU32 color, float radius);

    // The pointer in plot units, when its position is known in this frame.
    std::optional<Point2> pointer_coordinate() const;
    // How far the pointer moved in this frame, in plot units.
    Point2 pointer_coordinate_drag_delta() const;

    bool hovered() const { return input_.hovered; }
    bool drag_started() const { return input_.drag_started; }
    bool dragged() const { return input_.dragged; }
    bool drag_stopped() const { return input_.drag_stopped; }

    Point2 value_from_position(ImVec2 position) const;
    ImVec2 position_from_value(Point2 value) const;
    const ImRect& frame() const { return frame_; }
    const Bounds& bounds() const { return bounds_; }
    const std::vector<Item>& items() const { return items_; }

private:
    ImRect frame_;
    Bounds bounds_;
    Interaction input_;
    std::vector<Item> items_;
};

// An axis mark as drawn: its text and the box it takes.
struct AxisMark {
    std::string text;
    ImRect box;
};

// Where a plot shown in `frame` draws. The values go into `data`: the frame less, when the axes
// are shown, a strip on the left for the y marks and one along the bottom for the x marks, so
// that no mark ever lies under the plot's items. Marks that would meet an earlier one are left
// out.
struct PlotLayout {
    ImRect data;
    std::vector<AxisMark> marks;
};
PlotLayout plot_layout(const PlotConfig& config, const ImRect& frame);

// The bounds that include every value of the config (a degenerate range is widened by 0.5 on
// each side; no values give 0 to 1).
Bounds bounds_of(const PlotConfig& config);

// Shows the plot at the cursor, as wide as the region allows, runs `contents` once to collect
// its items and then draws them, in the order they were added, clipped to the data area.
void show_plot(const PlotConfig& config, const std::function<void(PlotUi&)>& contents);

// Paints one item into a draw list (used by show_plot).
void paint_item(ImDrawList* draw, const PlotUi& plot, const Item& item);

}  // namespace quarven::plot
