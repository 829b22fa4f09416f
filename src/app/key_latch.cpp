/*
 * Shows a key that was pressed and released between frames as down for one frame. note records
 * presses, hold sets io.KeysDown for those not already down and remembers them, and release clears
 * exactly those.
 */
#include "app/key_latch.hpp"

namespace quarven {

void KeyLatch::note(const SDL_Event& event) {
    if (event.type != SDL_KEYDOWN) return;
    const int key = event.key.keysym.scancode;
    if (key >= 0 && key < KEY_COUNT) pressed_.set(static_cast<std::size_t>(key));
}

void KeyLatch::hold(ImGuiIO& io) {
    for (std::size_t key = 0; key < pressed_.size(); ++key) {
        if (pressed_.test(key) && !io.KeysDown[key]) {
            io.KeysDown[key] = true;
            held_.set(key);
        }
    }
    pressed_.reset();
}

void KeyLatch::release(ImGuiIO& io) {
    if (held_.none()) return;
    for (std::size_t key = 0; key < held_.size(); ++key) {
        if (held_.test(key)) io.KeysDown[key] = false;
    }
    held_.reset();
}

}  // namespace quarven
