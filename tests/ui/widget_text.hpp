#pragma once
// The colours text and frames are drawn in, read back from a draw list, and the text colour and
// frame each widget state must give in each theme.

#include <imgui.h>
#include <imgui_internal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

#include "config/records.hpp"
#include "widgets/widget_support.hpp"

namespace quarven::testing {

// True for a vertex that samples a glyph of the font atlas (not its white pixel, nor its
// anti-aliased line texture): a vertex of text.
inline bool samples_glyph(const ImDrawVert& v) {
    const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    if (v.uv.x == atlas.TexUvWhitePixel.x && v.uv.y == atlas.TexUvWhitePixel.y) return false;
    for (const ImVec4& line : atlas.TexUvLines) {
        if (v.uv.x >= line.x && v.uv.x <= line.z && v.uv.y >= line.y && v.uv.y <= line.w) return false;
    }
    return true;
}

// The colours of the text drawn into `list` inside `rect`.
inline std::set<ImU32> text_colors_in(const ImDrawList& list, const ImRect& rect) {
    std::set<ImU32> colors;
    for (const ImDrawVert& v : list.VtxBuffer) {
        if ((v.col >> IM_COL32_A_SHIFT) != 0 && rect.Contains(v.pos) && samples_glyph(v)) colors.insert(v.col);
    }
    return colors;
}

// The text colour of an interactive widget in each state: resting, hovered, pressed, open.
inline ImU32 state_text(Theme theme, WidgetState state) {
    const bool dark = theme == Theme::Dark;
    switch (state) {
        case WidgetState::Hovered: return dark ? IM_COL32(0xF0, 0xF0, 0xF0, 255) : IM_COL32(0, 0, 0, 255);
        case WidgetState::Pressed: return dark ? IM_COL32(0xFF, 0xFF, 0xFF, 255) : IM_COL32(0, 0, 0, 255);
        case WidgetState::Open: return dark ? IM_COL32(0xD2, 0xD2, 0xD2, 255) : IM_COL32(0, 0, 0, 255);
        case WidgetState::Resting: break;
    }
    return dark ? IM_COL32(0xB4, 0xB4, 0xB4, 255) : IM_COL32(0x3C, 0x3C, 0x3C, 255);
}

// A widget's frame in one state: its fill, its 1 px outline (0 for none) and whether it is grown by
// the 1 px expansion of the hovered and pressed states.
struct StateFrame {
    ImU32 fill;
    ImU32 outline;
    bool expanded;
};

// The frame of a widget filled with its state's background, as the base visuals give it.
inline StateFrame state_frame(Theme theme, WidgetState state) {
    const bool dark = theme == Theme::Dark;
    switch (state) {
        case WidgetState::Hovered:
            return dark ? StateFrame{IM_COL32(0x46, 0x46, 0x46, 255), IM_COL32(0x96, 0x96, 0x96, 255), true}
                        : StateFrame{IM_COL32(0xDC, 0xDC, 0xDC, 255), IM_COL32(0x69, 0x69, 0x69, 255), true};
        case WidgetState::Pressed:
            return dark ? StateFrame{IM_COL32(0x37, 0x37, 0x37, 255), IM_COL32(0xFF, 0xFF, 0xFF, 255), true}
                        : StateFrame{IM_COL32(0xA5, 0xA5, 0xA5, 255), IM_COL32(0x00, 0x00, 0x00, 255), true};
        case WidgetState::Open:  // with the weak fill an open drop-down box takes
            return dark ? StateFrame{IM_COL32(0x2D, 0x2D, 0x2D, 255), IM_COL32(0x3C, 0x3C, 0x3C, 255), false}
                        : StateFrame{IM_COL32(0xDC, 0xDC, 0xDC, 255), IM_COL32(0xA0, 0xA0, 0xA0, 255), false};
        case WidgetState::Resting: break;
    }
    return dark ? StateFrame{IM_COL32(0x3C, 0x3C, 0x3C, 255), 0, false}
                : StateFrame{IM_COL32(0xE6, 0xE6, 0xE6, 255), 0, false};
}

// The interior of a text field: the extreme background.
inline ImU32 text_field_interior(Theme theme) {
    return theme == Theme::Dark ? IM_COL32(0x0A, 0x0A, 0x0A, 255) : IM_COL32(0xFF, 0xFF, 0xFF, 255);
}

// The rectangle holding every vertex of exactly `color` drawn into `list` near `rect` (within 3 px);
// with `edge_only`, only shapes (not text) along its edge (not 2 px or more inside it, where marks lie).
inline ImRect color_bounds(const ImDrawList& list, ImU32 color, const ImRect& rect, bool edge_only = false) {
    ImRect near = rect;
    near.Expand(3.0f);
    ImRect inner = rect;
    inner.Expand(-2.0f);
    ImRect bounds(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (const ImDrawVert& v : list.VtxBuffer) {
        if (v.col != color || !near.Contains(v.pos)) continue;
        if (edge_only && (inner.Contains(v.pos) || samples_glyph(v))) continue;
        bounds.Add(v.pos);
    }
    return bounds;
}

// The frame painted for a widget laid out over `rect` has the expected fill and outline: the fill
// covers the widget, reaching out of it exactly when the frame is grown; the outline lies along
// its edge; and no other outline of the base states shows there.
inline void expect_frame(const ImDrawList& list, const ImRect& rect, const StateFrame& frame, Theme theme,
                         const std::string& what) {
    const ImRect fill = color_bounds(list, frame.fill, rect);
    ASSERT_FALSE(fill.IsInverted()) << what << ": no fill " << std::hex << frame.fill;
    const bool grown =
        fill.Min.x < rect.Min.x && fill.Min.y < rect.Min.y && fill.Max.x > rect.Max.x && fill.Max.y > rect.Max.y;
    const bool inside =
        fill.Min.x > rect.Min.x && fill.Min.y > rect.Min.y && fill.Max.x < rect.Max.x && fill.Max.y < rect.Max.y;
    EXPECT_TRUE(frame.expanded ? grown : inside)
        << what << ": fill from " << fill.Min.x << "," << fill.Min.y << " to " << fill.Max.x << "," << fill.Max.y;
    EXPECT_GT(fill.GetWidth(), rect.GetWidth() - 2.0f) << what;
    for (const WidgetState other : {WidgetState::Resting, WidgetState::Hovered, WidgetState::Pressed}) {
        const ImU32 outline = state_frame(theme, other).outline;
        if (outline == 0 || outline == frame.outline || outline == frame.fill) continue;
        EXPECT_TRUE(color_bounds(list, outline, rect, true).IsInverted())
            << what << ": outline " << std::hex << outline;
    }
    if (frame.outline != 0) {
        const ImRect edge = color_bounds(list, frame.outline, rect, true);
        ASSERT_FALSE(edge.IsInverted()) << what << ": no outline " << std::hex << frame.outline;
        EXPECT_LT(edge.Min.x, fill.Min.x + 1.0f) << what;
        EXPECT_GT(edge.Max.y, fill.Max.y - 1.0f) << what;
    }
}

// The triangles of `list` in the order they are painted: the commands in order, each one's index
// range [IdxOffset, IdxOffset + ElemCount) in turn, every index counted from the command's vertex
// offset; empty commands and callbacks paint nothing. Fails when the index ranges do not follow
// one another from the start of the index buffer to its end, or an index lies past the vertices.
using PaintedTriangle = std::array<const ImDrawVert*, 3>;
inline void painted_triangles(const ImDrawList& list, std::vector<PaintedTriangle>& out) {
    out.clear();
    unsigned next = 0;  // where the next command's range must start
    for (int c = 0; c < list.CmdBuffer.Size; ++c) {
        const ImDrawCmd& cmd = list.CmdBuffer[c];
        if (cmd.ElemCount == 0 || cmd.UserCallback != nullptr) continue;
        ASSERT_EQ(cmd.IdxOffset, next) << "command " << c << " does not start where the one before it ended";
        ASSERT_EQ(cmd.ElemCount % 3, 0u) << "command " << c;
        next = cmd.IdxOffset + cmd.ElemCount;
        ASSERT_LE(next, static_cast<unsigned>(list.IdxBuffer.Size)) << "command " << c << " ends past the indices";
        for (unsigned i = cmd.IdxOffset; i < next; i += 3) {
            PaintedTriangle triangle{};
            for (unsigned k = 0; k < 3; ++k) {
                const unsigned vertex = cmd.VtxOffset + list.IdxBuffer[static_cast<int>(i + k)];
                ASSERT_LT(vertex, static_cast<unsigned>(list.VtxBuffer.Size))
                    << "command " << c << ", index " << i + k << " points past the vertices";
                triangle[k] = &list.VtxBuffer[static_cast<int>(vertex)];
            }
            out.push_back(triangle);
        }
    }
    ASSERT_EQ(next, static_cast<unsigned>(list.IdxBuffer.Size)) << "indices no command paints";
}

// An open pop-up list (or dialog) has the window fill and the 1 px window stroke, and the pop-up
// shadow (offset 6, 10; blur 8; black at alpha 96 / 25) painted beneath everything else it holds:
// its triangles are the first the list's commands paint, and all of them come before any triangle
// of the fill or the stroke.
inline void expect_popup_frame(const ImGuiWindow& window, Theme theme) {
    const bool dark = theme == Theme::Dark;
    const ImU32 fill = dark ? IM_COL32(0x12, 0x14, 0x19, 255) : IM_COL32(0xF5, 0xF5, 0xF5, 255);
    const ImU32 stroke = dark ? IM_COL32(0x3C, 0x3C, 0x3C, 255) : IM_COL32(0xBE, 0xBE, 0xBE, 255);
    const ImRect rect(window.Pos, ImVec2(window.Pos.x + window.Size.x, window.Pos.y + window.Size.y));
    const ImDrawList& list = *window.DrawList;
    std::vector<PaintedTriangle> triangles;
    ASSERT_NO_FATAL_FAILURE(painted_triangles(list, triangles));
    ASSERT_FALSE(triangles.empty());

    // The shadow's triangles are black shapes (not text) short of opaque, each layer a share of
    // the shadow's alpha; the fill's and the stroke's have a vertex of exactly that colour.
    const auto shadow_vertex = [](const ImDrawVert* v) {
        return (v->col & ~IM_COL32_A_MASK) == 0 && (v->col >> IM_COL32_A_SHIFT) < 255 && !samples_glyph(*v);
    };
    const auto of_shadow = [&](const PaintedTriangle& t) { return std::all_of(t.begin(), t.end(), shadow_vertex); };
    const auto has_color = [](const PaintedTriangle& t, ImU32 color) {
        return std::any_of(t.begin(), t.end(), [&](const ImDrawVert* v) { return v->col == color; });
    };
    ImRect shadow(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
    unsigned layer_alpha = 0;
    std::size_t last_shadow = 0;
    std::size_t first_fill = triangles.size();
    std::size_t first_stroke = triangles.size();
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        const PaintedTriangle& t = triangles[i];
        if (of_shadow(t)) {
            last_shadow = i;
            for (const ImDrawVert* v : t) {
                const unsigned alpha = v->col >> IM_COL32_A_SHIFT;
                if (alpha == 0) continue;
                shadow.Add(v->pos);
                layer_alpha = std::max(layer_alpha, alpha);
            }
        }
        if (has_color(t, fill)) first_fill = std::min(first_fill, i);
        if (has_color(t, stroke)) first_stroke = std::min(first_stroke, i);
    }
    ASSERT_FALSE(shadow.IsInverted()) << "no shadow";
    EXPECT_TRUE(of_shadow(triangles.front())) << "the first triangle painted is not the shadow's";
    EXPECT_NEAR(static_cast<double>(layer_alpha) * 8.0, dark ? 96.0 : 25.0, 4.0) << "eight layers of the alpha";
    EXPECT_NEAR(shadow.Max.x, rect.Max.x + 6.0f, 4.5f);
    EXPECT_NEAR(shadow.Max.y, rect.Max.y + 10.0f, 4.5f);
    EXPECT_GT(shadow.Min.x, rect.Min.x) << "offset to the right";
    EXPECT_GT(shadow.Min.y, rect.Min.y) << "and down";
    ASSERT_LT(first_fill, triangles.size()) << "the window fill is not painted";
    ASSERT_LT(first_stroke, triangles.size()) << "the window stroke is not painted";
    EXPECT_LT(last_shadow, first_fill) << "shadow triangle " << last_shadow << " is painted over the fill";
    EXPECT_LT(last_shadow, first_stroke) << "shadow triangle " << last_shadow << " is painted over the stroke";
    EXPECT_FALSE(color_bounds(list, stroke, rect, true).IsInverted()) << "window stroke along the edge";
}

// The colour at the disabled alpha (one half).
inline ImU32 at_disabled_alpha(ImU32 color) { return (color & ~IM_COL32_A_MASK) | (128u << IM_COL32_A_SHIFT); }

}  // namespace quarven::testing
