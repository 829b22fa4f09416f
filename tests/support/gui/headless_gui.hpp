#pragma once
// A headless ImGui context for tests and benchmarks: real fonts and styles, no window and no
// OpenGL. Frames are run explicitly, with scripted mouse and keyboard input.

#include <imgui.h>

#include <functional>
#include <string>

#include "config/records.hpp"

namespace quarven::testing {

class HeadlessGui {
public:
    explicit HeadlessGui(Theme theme = Theme::Dark, ImVec2 display = ImVec2(1380, 780));
    ~HeadlessGui();
    HeadlessGui(const HeadlessGui&) = delete;
    HeadlessGui& operator=(const HeadlessGui&) = delete;

    // One frame: NewFrame, the theme's visuals (unless apply_theme is false), draw(), Render.
    // Time advances by dt seconds.
    void frame(const std::function<void()>& draw, float dt = 1.0f / 60.0f);

    // Input for the next frame.
    void mouse_move(ImVec2 pos);
    void mouse_down(int button = 0);
    void mouse_up(int button = 0);
    void type_chars(const std::string& utf8);
    void key(ImGuiKey key, bool down);
    // Presses the key in one frame of draw() and releases it in the next.
    void press_key(ImGuiKey key, const std::function<void()>& draw);

    // Moves to pos, presses and releases over three frames of draw().
    void click(ImVec2 pos, const std::function<void()>& draw);
    // Presses at from, moves to to in steps, releases, running frames of draw() meanwhile.
    void drag(ImVec2 from, ImVec2 to, const std::function<void()>& draw, int steps = 8);

    ImGuiContext* context() const { return context_; }
    Theme theme = Theme::Dark;
    // Off for code that sets the visuals itself (the application's frame update).
    bool apply_theme = true;

private:
    ImGuiContext* context_ = nullptr;
};

}  // namespace quarven::testing
