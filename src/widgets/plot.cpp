/*
 * A small immediate-mode plot. show_plot claims a drag-sensing area, plot_layout divides it into
 * the data area and the axis label strips, and a PlotUi built on the data area and on
 * bounds_of(config) is passed to the contents callback. The callback only records items (lines and
 * point sets) and can ask for the pointer's position in plot units. The frame and grid are painted
 * before the callback runs, and the recorded items after it, clipped to the data area. PlotUi maps
 * between screen positions and plot values, with the plot's y growing upward.
 */
#include "widgets/plot.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/theme.hpp"

namespace quarven::plot {

namespace {

// The plot's own look: a sunken well with a thin frame, faint grid lines and small labels.
struct PlotLook {
    ImU32 background;
    ImU32 frame;
    ImU32 grid;
    ImU32 label;
};

PlotLook plot_look(bool dark) {
    if (dark) return PlotLook{rgb_hex(0x0A0A0A), rgb_hex(0x3C3C3C), rgb_hex(0x8C8C8C, 46), rgb_hex(0x8C8C8C)};
    return PlotLook{rgb_hex(0xFFFFFF), rgb_hex(0xBEBEBE), rgb_hex(0x505050, 38), rgb_hex(0x505050)};
}

constexpr float FRAME_ROUNDING = 2.0f;
constexpr float LABEL_SIZE = 12.0f;  // a baked size: crisp
constexpr float MARK_GAP = 4.0f;     // between a mark and the data area

ImU32 fill_colour(ImU32 line_colour) {
    // FILL_OPACITY, a fraction of 1, is turned into a byte and replaces the line colour's alpha,
    // so a line's own alpha never reaches its fill.
    const ImU32 alpha = static_cast<ImU32>(std::lround(FILL_OPACITY * 255.0f));
    return (line_colour & ~IM_COL32_A_MASK) | (alpha << IM_COL32_A_SHIFT);
}

void label_text(char* out, std::size_t size, double value) {
    // Marks are round numbers; whole ones print without decimals.
    if (std::abs(value - std::round(value)) < 1e-9) {
        std::snprintf(out, size, "%.0f", value);
    } else {
        std::snprintf(out, size, "%g", value);
    }
}

// Fills the region between a polyline and the horizontal line y = baseline (screen units) as one
// mesh of triangles: the region may be concave, and segments that cross the baseline are split
// where they cross it. No anti-aliasing fringes, so neighbouring pieces leave no seams.
void fill_to_baseline(ImDrawList* draw, const std::vector<ImVec2>& pts, float baseline, ImU32 colour) {
    // A single point encloses no area.
    if (pts.size() < 2) return;
    // Two triangles per segment, whether or not it crosses the baseline.
    const int triangles = 2 * static_cast<int>(pts.size() - 1);
    // Reserves exactly 6 vertices and 6 indices per segment, matching the two triangles each
    // branch below writes.
    draw->PrimReserve(triangles * 3, triangles * 3);
    const ImVec2 uv = draw->_Data->TexUvWhitePixel;
    auto triangle = [&](ImVec2 p0, ImVec2 p1, ImVec2 p2) {
        // Each triangle's indices are based on _VtxCurrentIdx, which the PrimWriteVtx calls then
        // advance by three.
        const ImDrawIdx base = static_cast<ImDrawIdx>(draw->_VtxCurrentIdx);
        draw->PrimWriteVtx(p0, uv, colour);
        draw->PrimWriteVtx(p1, uv, colour);
        draw->PrimWriteVtx(p2, uv, colour);
        draw->PrimWriteIdx(base);
        draw->PrimWriteIdx(static_cast<ImDrawIdx>(base + 1));
        draw->PrimWriteIdx(static_cast<ImDrawIdx>(base + 2));
    };
    for (std::size_t i = 1; i < pts.size(); ++i) {
        const ImVec2 p0 = pts[i - 1];
        const ImVec2 p1 = pts[i];
        const float a = p0.y - baseline;
        const float b = p1.y - baseline;
        // Opposite signs of a and b mean the segment crosses the baseline; an end lying exactly on
        // it gives 0 and takes the other branch. Example: a = -10 and b = 30 give t = 10 / 40 =
        // 0.25, so the crossing lies a quarter of the way along.
        if (a * b < 0.0f) {
            const float t = a / (a - b);
            const ImVec2 cross(p0.x + (p1.x - p0.x) * t, baseline);
            // Each side of the crossing becomes one triangle against the baseline, so the part
            // above and the part below meet at the crossing and do not overlap.
            triangle(ImVec2(p0.x, baseline), p0, cross);
            triangle(cross, p1, ImVec2(p1.x, baseline));
        } else {
            // A segment wholly on one side is the quadrilateral of p0, p1 and their feet on the
            // baseline, split into two triangles.
            triangle(ImVec2(p0.x, baseline), p0, p1);
            triangle(ImVec2(p0.x, baseline), p1, ImVec2(p1.x, baseline));
        }
    }
}

// The marks of one axis that lie within its visible range.
std::vector<GridMark> grid_marks(GridSpacer spacer, double min, double max) {
    std::vector<GridMark> marks;
    // An axis without a spacer gets no grid lines and no labels.
    if (spacer == nullptr) return marks;
    for (const GridMark& m : spacer(GridInput{min, max})) {
        // Marks exactly on the ends of the range are kept.
        if (m.value >= min && m.value <= max) marks.push_back(m);
    }
    return marks;
}

void paint_frame_and_grid(ImDrawList* draw, const PlotConfig& config, const PlotUi& plot, const PlotLayout& layout,
                          bool dark) {
    const PlotLook look = plot_look(dark);
    const ImRect& r = layout.data;
    const Bounds& b = plot.bounds();
    draw->AddRectFilled(r.Min, r.Max, look.background, FRAME_ROUNDING);

    if (config.show_grid) {
        draw->PushClipRect(r.Min, r.Max, true);
        // Each line on the one pixel column (row) that holds its value: AddLine itself adds the
        // half pixel that puts a 1 px stroke on a pixel's centre.
        for (const GridMark& m : grid_marks(config.x_grid_spacer, b.min_x, b.max_x)) {
            const float x = std::floor(plot.position_from_value({m.value, 0.0}).x);
            draw->AddLine(ImVec2(x, r.Min.y), ImVec2(x, r.Max.y), look.grid, 1.0f);
        }
        for (const GridMark& m : grid_marks(config.y_grid_spacer, b.min_y, b.max_y)) {
            const float y = std::floor(plot.position_from_value({0.0, m.value}).y);
            draw->AddLine(ImVec2(r.Min.x, y), ImVec2(r.Max.x, y), look.grid, 1.0f);
        }
        draw->PopClipRect();
    }
    // The frame is drawn after the grid, so grid lines never cover it.
    draw->AddRect(r.Min, r.Max, look.frame, FRAME_ROUNDING, 0, 1.0f);
    // The label boxes come ready from plot_layout, which has already dropped overlapping ones.
    for (const AxisMark& mark : layout.marks) draw_text(draw, LABEL_SIZE, mark.box.Min, look.label, mark.text);
}

}  // namespace

PlotUi::PlotUi(const ImRect& frame, const Bounds& bounds, const Interaction& input)
    : frame_(frame), bounds_(bounds), input_(input) {}

void PlotUi::line(std::string_view name, std::vector<Point2> points, ImU32 color, float width,
                  std::optional<double> fill_to) {
    Item item;
    item.kind = ItemKind::Line;
    item.name = name;
    item.points = std::move(points);
    item.color = color;
    item.width = width;
    item.fill_to = fill_to;
    items_.push_back(std::move(item));
}

void PlotUi::points(std::string_view name, std::vector<Point2> points, ImU32 color, float radius) {
    Item item;
    item.kind = ItemKind::Points;
    item.name = name;
    item.points = std::move(points);
    item.color = color;
    item.radius = radius;
    items_.push_back(std::move(item));
}

Point2 PlotUi::value_from_position(ImVec2 p) const {
    // Width and height count as at least 1 px, so neither division can be by zero. y is flipped
    // because screen y grows downward: with a frame 200 px high and y bounds -5..105, the top edge
    // gives 105 and the bottom edge gives -5.
    const double w = std::max(frame_.GetWidth(), 1.0f);
    const double h = std::max(frame_.GetHeight(), 1.0f);
    const double x = bounds_.min_x + (p.x - frame_.Min.x) / w * (bounds_.max_x - bounds_.min_x);
    const double y = bounds_.max_y - (p.y - frame_.Min.y) / h * (bounds_.max_y - bounds_.min_y);
    return {x, y};
}

ImVec2 PlotUi::position_from_value(Point2 v) const {
    // With bounds from bounds_of the two ends always differ, so these divisors are never zero.
    const double tx = (v.first - bounds_.min_x) / (bounds_.max_x - bounds_.min_x);
    const double ty = (bounds_.max_y - v.second) / (bounds_.max_y - bounds_.min_y);
    return ImVec2(static_cast<float>(frame_.Min.x + tx * frame_.GetWidth()),
                  static_cast<float>(frame_.Min.y + ty * frame_.GetHeight()));
}

std::optional<Point2> PlotUi::pointer_coordinate() const {
    if (!input_.pointer) return std::nullopt;
    return value_from_position(*input_.pointer);
}

// The pointer's movement this frame, scaled to plot units, with y negated for the upward axis;
// subtracting it from pointer_coordinate gives where the pointer was on the view before this
// frame.
Point2 PlotUi::pointer_coordinate_drag_delta() const {
    const double w = std::max(frame_.GetWidth(), 1.0f);
    const double h = std::max(frame_.GetHeight(), 1.0f);
    return {input_.pointer_delta.x / w * (bounds_.max_x - bounds_.min_x),
            -input_.pointer_delta.y / h * (bounds_.max_y - bounds_.min_y)};
}

Bounds bounds_of(const PlotConfig& config) {
    // Each axis spans the smallest and largest finite include value; with none it is 0..1, and a
    // single value v becomes v - 0.5 .. v + 0.5, so the span is never zero. Example: include_y
    // {-5, 105} gives -5..105.
    auto range = [](const std::vector<double>& values, double& lo, double& hi) {
        lo = 0.0;
        hi = 1.0;
        bool any = false;
        for (double v : values) {
            if (!std::isfinite(v)) continue;
            if (!any) {
                lo = hi = v;
                any = true;
            } else {
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        }
        if (any && lo == hi) {
            lo -= 0.5;
            hi += 0.5;
        }
    };
    Bounds b;
    range(config.include_x, b.min_x, b.max_x);
    range(config.include_y, b.min_y, b.max_y);
    return b;
}

PlotLayout plot_layout(const PlotConfig& config, const ImRect& frame) {
    PlotLayout layout;
    layout.data = frame;
    // Without axes the whole frame is the data area and no marks are made.
    if (!config.show_axes) return layout;

    const Bounds b = bounds_of(config);
    struct Label {
        double value;
        std::string text;
        ImVec2 size;
    };
    auto labels_of = [](const std::vector<GridMark>& marks) {
        std::vector<Label> out;
        char text[32];
        for (const GridMark& m : marks) {
            label_text(text, sizeof text, m.value);
            out.push_back(Label{m.value, text, text_size(LABEL_SIZE, text)});
        }
        return out;
    };
    const std::vector<Label> y_labels = labels_of(grid_marks(config.y_grid_spacer, b.min_y, b.max_y));
    const std::vector<Label> x_labels = labels_of(grid_marks(config.x_grid_spacer, b.min_x, b.max_x));

    // The strips beside the data area: as wide as the widest y mark, as high as the x marks.
    float strip_width = 0.0f;
    // Each y label gets MARK_GAP on both sides: a label 24 px wide makes a 32 px strip.
    for (const Label& l : y_labels) strip_width = std::max(strip_width, l.size.x + 2.0f * MARK_GAP);
    float strip_height = 0.0f;
    for (const Label& l : x_labels) strip_height = std::max(strip_height, l.size.y + MARK_GAP);
    // On whole pixels, so that the data area's 1 px frame is crisp.
    layout.data.Min.x = std::min(std::ceil(frame.Min.x + strip_width), frame.Max.x);
    layout.data.Max.y = std::max(std::floor(frame.Max.y - strip_height), frame.Min.y);

    // A mapping without input, used only to place the labels on the final data area.
    const PlotUi mapping(layout.data, b, Interaction{});
    auto add = [&](const std::string& text, ImRect box) {
        // A label that overlaps one already placed is dropped, so crowded marks thin out; y labels
        // are placed first and win over x labels.
        const bool meets = std::any_of(layout.marks.begin(), layout.marks.end(),
                                       [&](const AxisMark& m) { return m.box.Overlaps(box); });
        if (!meets) layout.marks.push_back(AxisMark{text, box});
    };
    // y marks right-aligned against the data area, centred on their grid lines.
    for (const Label& l : y_labels) {
        const float y = mapping.position_from_value({0.0, l.value}).y;
        // Keeps the label inside the frame vertically; the std::max keeps clamp's upper bound from
        // falling below its lower bound when the frame is shorter than the label.
        const float top = std::clamp(y - l.size.y * 0.5f, frame.Min.y, std::max(frame.Min.y, frame.Max.y - l.size.y));
        const float left = layout.data.Min.x - MARK_GAP - l.size.x;
        add(l.text, ImRect(left, top, left + l.size.x, top + l.size.y));
    }
    // x marks under the data area, centred on their grid lines.
    for (const Label& l : x_labels) {
        const float x = mapping.position_from_value({l.value, 0.0}).x;
        // The same limit horizontally, for a frame narrower than the label.
        const float left = std::clamp(x - l.size.x * 0.5f, frame.Min.x, std::max(frame.Min.x, frame.Max.x - l.size.x));
        const float top = layout.data.Max.y + MARK_GAP * 0.5f;
        add(l.text, ImRect(left, top, left + l.size.x, top + l.size.y));
    }
    return layout;
}

void paint_item(ImDrawList* draw, const PlotUi& plot, const Item& item) {
    // An item without points draws nothing.
    if (item.points.empty()) return;
    if (item.kind == ItemKind::Points) {
        for (const Point2& p : item.points) draw->AddCircleFilled(plot.position_from_value(p), item.radius, item.color);
        return;
    }
    std::vector<ImVec2> screen;
    screen.reserve(item.points.size());
    for (const Point2& p : item.points) screen.push_back(plot.position_from_value(p));
    // The fill is painted before the line, so the line lies on top of it.
    if (item.fill_to) {
        const float baseline = plot.position_from_value({0.0, *item.fill_to}).y;
        fill_to_baseline(draw, screen, baseline, fill_colour(item.color));
    }
    // A width of 0 gives a fill-only item; a polyline needs at least two points.
    if (item.width > 0.0f && screen.size() >= 2) {
        draw->AddPolyline(screen.data(), static_cast<int>(screen.size()), item.color, ImDrawFlags_None, item.width);
    }
}

void show_plot(const PlotConfig& config, const std::function<void(PlotUi&)>& contents) {
    const float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
    const float height = std::max(config.height, 1.0f);
    // The whole frame, label strips included, senses drags, while the PlotUi maps positions over
    // the data area only.
    const Interaction input = interact(text_id(config.id), ImVec2(width, height), Sense::Drag);
    const PlotLayout layout = plot_layout(config, input.rect);
    PlotUi plot(layout.data, bounds_of(config), input);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    // Painted before contents runs, so the callback's items land on top. When the area is not
    // visible nothing is painted, but contents still runs, so its drag handling and state updates
    // continue.
    if (input.visible) paint_frame_and_grid(draw, config, plot, layout, visuals_dark());

    contents(plot);

    if (!input.visible) return;
    // Items are clipped to the data area so that lines and fills outside the bounds never cover
    // the labels.
    draw->PushClipRect(layout.data.Min, layout.data.Max, true);
    for (const Item& item : plot.items()) paint_item(draw, plot, item);
    draw->PopClipRect();
}

}  // namespace quarven::plot
