#pragma once
// The two looks of the application: the toolkit's dark or light style with the program's own
// colours over it, and the twelve colours the widgets and pages draw with.

#include <imgui.h>

#include "config/records.hpp"

namespace quarven {

struct ThemeColors {
    ImU32 background;
    ImU32 border;
    ImU32 accent;
    ImU32 danger;
    ImU32 text;
    ImU32 weak_text;
    ImU32 outline;
    ImU32 track;
    ImU32 knob_ring;
    ImU32 bar_background;
    ImU32 surface;
    ImU32 title_text;
};

// The dark or the light column of the colour table.
ThemeColors theme_colors(bool dark);

// Sets the style of the current ImGui context for the theme, replacing the previous one whole.
void apply_theme_visuals(ImGuiContext* context, Theme theme);

// The dark-mode flag of the visuals in force (set by apply_theme_visuals; dark until then).
bool visuals_dark();

// The colours for the visuals in force.
inline ThemeColors current_theme_colors() { return theme_colors(visuals_dark()); }

// Opaque colour from 0xRRGGBB.
constexpr ImU32 rgb_hex(unsigned rgb, unsigned alpha = 255) {
    return IM_COL32((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF, alpha);
}

}  // namespace quarven
