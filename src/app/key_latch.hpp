#pragma once
// Keeps a key press that was released before the next frame visible to ImGui for one frame.
//
// ImGui 1.86's SDL backend writes io.KeysDown straight from each key event, so a key pressed
// and released between two frames (a quick tap, or two events delivered together) is never
// seen down. The backend already latches mouse presses this way; this does the same for keys:
// the frame after a tap sees the key down, the frame after that sees it up again.

#include <SDL.h>
#include <imgui.h>

#include <bitset>

namespace quarven {

class KeyLatch {
public:
    // Every event, after the backend has processed it.
    void note(const SDL_Event& event);
    // Before ImGui::NewFrame: keys pressed since the last frame and already released again
    // are shown down for this frame.
    void hold(ImGuiIO& io);
    // After the frame: those keys are released again.
    void release(ImGuiIO& io);

private:
    static constexpr int KEY_COUNT = IM_ARRAYSIZE(ImGuiIO::KeysDown);
    std::bitset<KEY_COUNT> pressed_;
    std::bitset<KEY_COUNT> held_;
};

}  // namespace quarven
