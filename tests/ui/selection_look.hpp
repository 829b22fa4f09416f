#pragma once
// How a selected item looks on a draw list: the visuals' selection background and stroke.

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "app/theme.hpp"

namespace quarven::testing {

// The current entry of a drop-down list drawn into `list` looks selected: the selection
// background, the selection stroke all round its edge, and text only in the stroke's colour.
inline void expect_selected_entry(const ImDrawList& list) {
    const Visuals& visuals = current_visuals();
    ImRect fill(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (const ImDrawVert& v : list.VtxBuffer) {
        if (v.col == visuals.selection_bg) fill.Add(v.pos);
    }
    ASSERT_FALSE(fill.IsInverted()) << "no selection background";
    ImRect near = fill;
    near.Expand(2.0f);
    ImRect inside = fill;
    inside.Expand(-2.0f);
    ImRect stroke(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (const ImDrawVert& v : list.VtxBuffer) {
        if (!near.Contains(v.pos) || (v.col >> IM_COL32_A_SHIFT) == 0) continue;
        if (v.col == visuals.selection_stroke.color) stroke.Add(v.pos);
        if (inside.Contains(v.pos) && v.col != visuals.selection_bg) {
            EXPECT_EQ(v.col, visuals.selection_stroke.color) << "text at " << v.pos.x << "," << v.pos.y;
        }
    }
    ImRect outer = fill;
    outer.Expand(1.5f);
    EXPECT_TRUE(stroke.Contains(fill)) << "the stroke reaches every edge";
    EXPECT_TRUE(outer.Contains(stroke)) << "and lies on the edge";
}

}  // namespace quarven::testing
