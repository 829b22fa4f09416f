#pragma once
// The colours text is drawn in, read back from a draw list, and the text colour each widget state
// must give in each theme.

#include <imgui.h>
#include <imgui_internal.h>

#include <set>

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

// The colour at the disabled alpha (one half).
inline ImU32 at_disabled_alpha(ImU32 color) { return (color & ~IM_COL32_A_MASK) | (128u << IM_COL32_A_SHIFT); }

}  // namespace quarven::testing
