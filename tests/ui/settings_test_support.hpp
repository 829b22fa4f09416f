#pragma once
// Shared pieces of the settings page tests: whole files, and where the page's cards put their
// controls on screen.

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "pages/settings_rows.hpp"

namespace quarven::testing {

inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The window (a setting card is a child window) whose name holds `fragment`.
inline ImGuiWindow* window_named(const char* fragment) {
    for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows) {
        if (std::string(w->Name).find(fragment) != std::string::npos) return w;
    }
    return nullptr;
}

// Centre of a control of this width whose right edge is `from_right` px left of the end of the
// card's row; far off screen (and a test failure) when there is no such card.
inline ImVec2 card_control_centre(const char* card_id, float from_right, float width) {
    const ImGuiWindow* w = window_named(card_id);
    if (w == nullptr) {
        ADD_FAILURE() << "no window " << card_id;
        return ImVec2(-100, -100);
    }
    const float inset = 16.0f;  // 1 px outline and 15 px margin
    return ImVec2(w->Pos.x + w->Size.x - inset - from_right - width / 2.0f,
                  w->Pos.y + inset + settings_row_height() / 2.0f);
}

// The "Light" button: left of "Dark" and the 20 px between them.
inline ImVec2 light_button_centre() {
    return card_control_centre("##theme_card", THEME_BUTTON_WIDTH + THEME_BUTTON_SPACING, THEME_BUTTON_WIDTH);
}

}  // namespace quarven::testing
