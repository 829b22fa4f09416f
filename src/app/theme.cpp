#include <imgui.h>

#include "app/theme.hpp"

namespace quarven {

namespace {
bool g_visuals_dark = true;

ImVec4 col(unsigned rgb, float alpha = 1.0f) {
    return ImVec4(((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, alpha);
}
}  // namespace

bool visuals_dark() { return g_visuals_dark; }

void apply_theme_visuals(ImGuiContext* context, Theme theme) {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(context);
    ImGuiStyle& style = ImGui::GetStyle();
    const bool dark = theme == Theme::Dark;
    if (dark) {
        ImGui::StyleColorsDark(&style);
    } else {
        ImGui::StyleColorsLight(&style);
    }
    style.Colors[ImGuiCol_WindowBg] = col(dark ? 0x181A20 : 0xFFFFFF);  // panels
    style.Colors[ImGuiCol_PopupBg] = col(dark ? 0x121419 : 0xF5F5F5);   // windows and pop-ups
    style.Colors[ImGuiCol_ChildBg] = ImVec4(0, 0, 0, 0);
    style.Colors[ImGuiCol_TextSelectedBg] = col(0x25A995);
    g_visuals_dark = dark;
    ImGui::SetCurrentContext(previous);
}

}  // namespace quarven
