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

// Opaque colour from 0xRRGGBB.
constexpr ImU32 rgb_hex(unsigned rgb, unsigned alpha = 255) {
    return IM_COL32((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF, alpha);
}

inline constexpr ImU32 ACCENT_COLOR = rgb_hex(0x25A995);

// A line: width in pixels and colour.
struct Stroke {
    float width = 0;
    ImU32 color = 0;
    bool operator==(const Stroke&) const = default;
};

// The look of widgets in one interaction state.
struct WidgetVisuals {
    ImU32 bg_fill;       // background of the widget
    ImU32 weak_bg_fill;  // background of buttons and combo boxes
    Stroke bg_stroke;    // outline
    Stroke fg_stroke;    // text and marks
    float rounding;
    float expansion;  // how far the widget grows in this state
    bool operator==(const WidgetVisuals&) const = default;
};

struct Shadow {
    ImVec2 offset;
    float blur;
    ImU32 color;
};

// Everything the look is made of. The ImGui style is derived from it (apply_theme_visuals);
// the fields ImGui has no slot for (shadows, hyperlink colour, per-state text colours, ...) are
// read from here by the code that draws them.
struct Visuals {
    bool dark_mode;
    WidgetVisuals noninteractive;  // labels, separators, frames
    WidgetVisuals inactive;        // widgets at rest
    WidgetVisuals hovered;
    WidgetVisuals active;  // pressed
    WidgetVisuals open;    // an open combo box
    ImU32 selection_bg;
    ImU32 hyperlink;
    ImU32 extreme_bg;  // text field interiors
    ImU32 code_bg;
    ImU32 warn_text;
    ImU32 error_text;
    ImU32 window_fill;  // windows and pop-ups
    ImU32 panel_fill;   // the side and central panels
    Stroke window_stroke;
    float window_rounding;
    float menu_rounding;
    Shadow window_shadow;
    Shadow popup_shadow;
    Stroke text_cursor;
    float weak_text_alpha;
    float disabled_alpha;
    float resize_corner_size;
    float clip_rect_margin;
};

// The visuals of a theme: the toolkit's standard dark or light look with the program's three
// overrides (window fill, panel fill and selection background).
Visuals visuals_for(Theme theme);

// Sets the style of the context for the theme, replacing the previous visuals whole.
void apply_theme_visuals(ImGuiContext* context, Theme theme);

// The visuals in force (set by apply_theme_visuals; dark until then).
const Visuals& current_visuals();

// The dark-mode flag of the visuals in force.
bool visuals_dark();

// The colours for the visuals in force.
inline ThemeColors current_theme_colors() { return theme_colors(visuals_dark()); }

// Emphasised ("strong") text: there is one font weight, so strong text differs by colour only.
ImU32 strong_text_color();
// Plain labels that set no colour of their own (also ImGuiCol_Text).
ImU32 plain_text_color();
// Button labels at rest.
ImU32 button_text_color();

// ImU32 <-> ImVec4 helpers.
inline ImVec4 to_vec4(ImU32 c) { return ImGui::ColorConvertU32ToFloat4(c); }

}  // namespace quarven
