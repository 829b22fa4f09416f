#pragma once
// A full-window host for the widget tests: widgets are drawn into one borderless window that
// covers the headless display, with a fixed origin so that the tests can aim the pointer.

#include <imgui.h>
#include <imgui_internal.h>

#include <functional>

#include "headless_gui.hpp"

namespace quarven::testing {

// Where the first widget of a hosted frame starts.
inline const ImVec2 HOST_ORIGIN{20.0f, 20.0f};

// Runs draw() inside the host window of the current frame.
inline void in_host_window(const std::function<void()>& draw, ImVec2 size = ImVec2(1380, 780)) {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(size);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, HOST_ORIGIN);
    ImGui::Begin("widget_host", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBringToFrontOnFocus);
    ImGui::PopStyleVar();
    draw();
    ImGui::End();
}

// Wraps a widget-drawing function into a frame body for HeadlessGui.
inline std::function<void()> hosted(std::function<void()> draw) {
    return [draw = std::move(draw)] { in_host_window(draw); };
}

// True when a tooltip was shown in the last frame.
inline bool tooltip_shown() {
    ImGuiWindow* tip = ImGui::FindWindowByName("##Tooltip_00");
    return tip != nullptr && tip->Active;
}

// Vertices appended to the host window's draw list by draw() within the current frame.
struct DrawnVertices {
    ImRect bounds{FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX};
    int count = 0;
    unsigned min_alpha = 255;
};

inline DrawnVertices vertices_drawn_by(const std::function<void()>& draw) {
    ImDrawList* list = ImGui::GetWindowDrawList();
    const int before = list->VtxBuffer.Size;
    draw();
    DrawnVertices out;
    for (int i = before; i < list->VtxBuffer.Size; ++i) {
        const ImDrawVert& v = list->VtxBuffer[i];
        const unsigned alpha = (v.col >> IM_COL32_A_SHIFT) & 0xFF;
        if (alpha == 0) continue;  // anti-aliasing fringes
        out.bounds.Add(v.pos);
        out.min_alpha = alpha < out.min_alpha ? alpha : out.min_alpha;
        ++out.count;
    }
    return out;
}

}  // namespace quarven::testing
