/*
 * Runs ImGui frames with no window: the constructor builds a private context with the real fonts
 * and theme, and every method makes that context current first, so several instances can live in
 * one process. The input methods only change the IO state that the next frame() reads. press_key,
 * click and drag put a frame between each change, so ImGui sees every press and release in a frame
 * of its own.
 */
#include "headless_gui.hpp"

#include "app/fonts.hpp"
#include "app/theme.hpp"

namespace quarven::testing {

HeadlessGui::HeadlessGui(Theme t, ImVec2 display) : theme(t) {
    context_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    // No ini or log file, so tests write nothing to disk and every run starts from the same window
    // layout.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.DisplaySize = display;
    io.DeltaTime = 1.0f / 60.0f;
    install_fonts(io);
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    // The font atlas is built here, before the first NewFrame; the texture id is never used for
    // drawing because the output of Render goes nowhere.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(1)));
    apply_theme_visuals(context_, theme);
}

HeadlessGui::~HeadlessGui() { ImGui::DestroyContext(context_); }

void HeadlessGui::frame(const std::function<void()>& draw, float dt) {
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    // A zero or negative dt falls back to one 60 Hz tick, so frame(draw, 0) advances 1/60 s.
    io.DeltaTime = dt > 0 ? dt : 1.0f / 60.0f;
    ImGui::NewFrame();
    if (apply_theme) apply_theme_visuals(context_, theme);
    draw();
    ImGui::Render();
}

void HeadlessGui::mouse_move(ImVec2 pos) {
    ImGui::SetCurrentContext(context_);
    ImGui::GetIO().MousePos = pos;
}

void HeadlessGui::mouse_down(int button) {
    ImGui::SetCurrentContext(context_);
    ImGui::GetIO().MouseDown[button] = true;
}

void HeadlessGui::mouse_up(int button) {
    ImGui::SetCurrentContext(context_);
    ImGui::GetIO().MouseDown[button] = false;
}

void HeadlessGui::type_chars(const std::string& utf8) {
    ImGui::SetCurrentContext(context_);
    ImGui::GetIO().AddInputCharactersUTF8(utf8.c_str());
}

void HeadlessGui::key(ImGuiKey k, bool down) {
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    // Only indices inside each array are written; each key is mapped to itself, so a query by its
    // own value finds it.
    if (k >= 0 && k < IM_ARRAYSIZE(io.KeysDown)) io.KeysDown[k] = down;
    if (k >= 0 && k < ImGuiKey_COUNT) io.KeyMap[k] = k;
}

void HeadlessGui::press_key(ImGuiKey k, const std::function<void()>& draw) {
    key(k, true);
    frame(draw);
    key(k, false);
    frame(draw);
}

void HeadlessGui::click(ImVec2 pos, const std::function<void()>& draw) {
    mouse_move(pos);
    frame(draw);
    mouse_down();
    frame(draw);
    mouse_up();
    frame(draw);
}

void HeadlessGui::drag(ImVec2 from, ImVec2 to, const std::function<void()>& draw, int steps) {
    mouse_move(from);
    frame(draw);
    mouse_down();
    frame(draw);
    // The steps end exactly at `to`: with 8 steps from x 0 to x 80 the moves land at 10, 20, …,
    // 80; with 0 steps the release happens at `from`.
    for (int i = 1; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        mouse_move(ImVec2(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t));
        frame(draw);
    }
    mouse_up();
    frame(draw);
}

}  // namespace quarven::testing
