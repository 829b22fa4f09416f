#include "app/fonts.hpp"

namespace quarven {

// Interim: ImGui's own font until the embedded font is baked here.
void install_fonts(ImGuiIO& io) { io.Fonts->AddFontDefault(); }

ImFont* font_of_size(float) {
    ImGuiIO& io = ImGui::GetIO();
    return io.Fonts->Fonts.empty() ? nullptr : io.Fonts->Fonts[0];
}

}  // namespace quarven
