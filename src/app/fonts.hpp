#pragma once
// The interface font, Montserrat Medium, baked at every size the screens use, and the
// monospace font of live values, JetBrains Mono Medium.

#include <imgui.h>

namespace quarven {

// The sizes baked into the atlas, in pixels.
inline constexpr float FONT_SIZES[] = {12.0f, 14.0f, 16.0f, 20.0f, 24.0f, 32.0f};

// Body text size, used wherever no other size is given (labels, buttons, text fields).
inline constexpr float BODY_FONT_SIZE = 14.0f;

// The monospace font's size.
inline constexpr float MONOSPACE_FONT_SIZE = 14.0f;

// Adds the font at every size and the monospace font to the atlas of io and makes the body
// size the default. Without the embedded fonts (a build without assets) Montserrat stands in
// for the monospace font, and ImGui's own font for Montserrat, at the same sizes, so layouts
// keep their measures. An atlas that already holds
// them (see build_font_atlas) only gets its body font made the default.
void install_fonts(ImGuiIO& io);

// Adds the same fonts to an atlas that no ImGui context uses yet and rasterises them. Takes a
// good part of the start-up time, so the window's start-up runs it on a second thread while the
// window system starts, then gives the atlas to the context.
void build_font_atlas(ImFontAtlas& atlas);

// Whether the embedded Montserrat was found and installed by install_fonts.
bool montserrat_installed();

// The baked proportional font closest to the size (the default font when none was installed).
ImFont* font_of_size(float size);

// The monospace font: JetBrains Mono at 14 px, with Montserrat for the glyphs it lacks.
ImFont* monospace_font();

// Scoped font change: pushes the font for the size, pops it on destruction.
class FontScope {
public:
    explicit FontScope(float size) { ImGui::PushFont(font_of_size(size)); }
    explicit FontScope(ImFont* font) { ImGui::PushFont(font); }
    ~FontScope() { ImGui::PopFont(); }
    FontScope(const FontScope&) = delete;
    FontScope& operator=(const FontScope&) = delete;
};

}  // namespace quarven
