#pragma once
// The interface font, baked at every size the screens use.

#include <imgui.h>

namespace quarven {

// Body text size, used wherever no other size is given.
inline constexpr float BODY_FONT_SIZE = 14.0f;

// Adds the font at every size to the atlas of io and makes the body size the default.
// Without the embedded font (which should not happen) ImGui's own font stands in.
void install_fonts(ImGuiIO& io);

// The baked font closest to the size (the default font when nothing was installed).
ImFont* font_of_size(float size);

// Scoped font change: pushes the font for the size, pops it on destruction.
class FontScope {
public:
    explicit FontScope(float size) { ImGui::PushFont(font_of_size(size)); }
    ~FontScope() { ImGui::PopFont(); }
    FontScope(const FontScope&) = delete;
    FontScope& operator=(const FontScope&) = delete;
};

}  // namespace quarven
