#pragma once
// How the current entry of a drop-down list looks on a draw list: black text on the visuals'
// selection background, with no outline.

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "app/theme.hpp"

namespace quarven::testing {

// The current entry of a drop-down list drawn into `list` looks selected: the selection
// background, and drawn on it and along its edge nothing but black text (no outline in any
// colour). What lies beneath the list (its shadow) is not the entry's.
inline void expect_selected_entry(const ImDrawList& list) {
    const Visuals& visuals = current_visuals();
    ImRect fill(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
    int first = -1;
    for (int i = 0; i < list.VtxBuffer.Size; ++i) {
        const ImDrawVert& v = list.VtxBuffer[i];
        if (v.col != visuals.selection_bg) continue;
        fill.Add(v.pos);
        if (first < 0) first = i;
    }
    ASSERT_FALSE(fill.IsInverted()) << "no selection background";
    // The fill and a band around its edge, where an outline would lie.
    ImRect near = fill;
    near.Expand(1.5f);
    int text_vertices = 0;
    for (int i = first; i >= 0 && i < list.VtxBuffer.Size; ++i) {
        const ImDrawVert& v = list.VtxBuffer[i];
        if (!near.Contains(v.pos) || (v.col >> IM_COL32_A_SHIFT) == 0 || v.col == visuals.selection_bg) continue;
        EXPECT_EQ(v.col, IM_COL32(0, 0, 0, 255)) << "at " << v.pos.x << "," << v.pos.y;
        ++text_vertices;
    }
    EXPECT_GT(text_vertices, 0) << "the entry's text";
}

}  // namespace quarven::testing
