#include "app/key_queue.hpp"

#include <algorithm>

namespace quarven {

namespace {

constexpr Uint16 MODIFIER_MASK = KMOD_CTRL | KMOD_SHIFT | KMOD_ALT | KMOD_GUI;

bool is_modifier_key(int scancode) { return scancode >= SDL_SCANCODE_LCTRL && scancode <= SDL_SCANCODE_RGUI; }

}  // namespace

void KeyQueue::note(const SDL_Event& event, ImGuiIO& io) {
    if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) {
        const int key = event.key.keysym.scancode;
        if (key < 0 || key >= KEY_COUNT) return;
        const auto index = static_cast<std::size_t>(key);
        const bool down = event.type == SDL_KEYDOWN;
        if (down && event.key.repeat != 0 && queued_down_.test(index)) return;  // held: ImGui repeats it
        queued_down_.set(index, down);
        // SDL records in each key event the modifiers as they are just after it.
        queue_.push_back(
            {down ? Kind::KeyDown : Kind::KeyUp, key, static_cast<Uint16>(event.key.keysym.mod & MODIFIER_MASK), {}});
        return;
    }
    if (event.type == SDL_TEXTINPUT) {
        // ImGui decodes the text again, so the characters are exactly those the backend added;
        // then both copies leave io's queue. Text the backend did not add is left alone.
        ImVector<ImWchar>& typed = io.InputQueueCharacters;
        const int end = typed.Size;
        io.AddInputCharactersUTF8(event.text.text);
        Input text{Kind::Text, 0, 0, {}};
        text.chars.assign(typed.begin() + end, typed.end());
        typed.resize(end);
        const int count = static_cast<int>(text.chars.size());
        if (count == 0 || end < count || !std::equal(typed.begin() + (end - count), typed.end(), text.chars.begin()))
            return;
        typed.resize(end - count);
        queue_.push_back(std::move(text));
    }
}

void KeyQueue::next_frame(ImGuiIO& io) {
    std::bitset<KEY_COUNT> changed;
    bool key_pressed = false;  // a key other than a modifier went down in this frame
    bool mods_fixed = false;
    while (!queue_.empty()) {
        const Input& input = queue_.front();
        if (input.kind == Kind::Text) {
            if (key_pressed) break;
            for (ImWchar c : input.chars) io.InputQueueCharacters.push_back(c);
            mods_fixed = true;
        } else {
            const auto index = static_cast<std::size_t>(input.key);
            if (changed.test(index) || (mods_fixed && input.mods != mods_)) break;
            changed.set(index);
            down_.set(index, input.kind == Kind::KeyDown);
            mods_ = input.mods;
            if (input.kind == Kind::KeyDown && !is_modifier_key(input.key)) {
                key_pressed = true;
                mods_fixed = true;
            }
        }
        queue_.pop_front();
    }
    for (std::size_t key = 0; key < down_.size(); ++key) io.KeysDown[key] = down_.test(key);
    io.KeyCtrl = (mods_ & KMOD_CTRL) != 0;
    io.KeyShift = (mods_ & KMOD_SHIFT) != 0;
    io.KeyAlt = (mods_ & KMOD_ALT) != 0;
    io.KeySuper = (mods_ & KMOD_GUI) != 0;
}

}  // namespace quarven
