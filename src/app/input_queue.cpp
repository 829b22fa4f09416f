#include "app/input_queue.hpp"

#include <algorithm>

namespace quarven {

namespace {

constexpr Uint16 MODIFIER_MASK = KMOD_CTRL | KMOD_SHIFT | KMOD_ALT | KMOD_GUI;
// The modifiers that turn a key into a command; with Ctrl a text field ignores typed characters.
constexpr Uint16 COMMAND_MODIFIERS = KMOD_CTRL | KMOD_ALT | KMOD_GUI;

bool is_modifier_key(int scancode) { return scancode >= SDL_SCANCODE_LCTRL && scancode <= SDL_SCANCODE_RGUI; }

// Keys that only type (letters, digits, punctuation, space, the keypad's characters, and keys
// SDL cannot name, which xdotool and input methods use for characters the layout lacks). Without
// Ctrl, Alt or GUI neither ImGui nor the pages act on them: what they do is their text.
bool is_character_key(int scancode) {
    return scancode == SDL_SCANCODE_UNKNOWN || (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_0) ||
           (scancode >= SDL_SCANCODE_SPACE && scancode <= SDL_SCANCODE_SLASH) ||
           scancode == SDL_SCANCODE_NONUSBACKSLASH ||
           (scancode >= SDL_SCANCODE_KP_DIVIDE && scancode <= SDL_SCANCODE_KP_PERIOD &&
            scancode != SDL_SCANCODE_KP_ENTER);
}

// The index in io.MouseDown of an SDL button, -1 for the buttons the backend does not read.
int button_index(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return -1;
    }
}

bool same_place(ImVec2 a, ImVec2 b) { return a.x == b.x && a.y == b.y; }

}  // namespace

void InputQueue::note(const SDL_Event& event, ImGuiIO& io) {
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const int key = event.key.keysym.scancode;
            if (key < 0 || key >= KEY_COUNT) return;
            const auto index = static_cast<std::size_t>(key);
            const bool down = event.type == SDL_KEYDOWN;
            if (down && event.key.repeat != 0 && queued_down_.test(index)) return;  // held: ImGui repeats it
            queued_down_.set(index, down);
            // SDL records in each key event the modifiers as they are just after it.
            Input input{down ? Kind::KeyDown : Kind::KeyUp};
            input.code = key;
            input.mods = static_cast<Uint16>(event.key.keysym.mod & MODIFIER_MASK);
            queue_.push_back(std::move(input));
            return;
        }
        case SDL_TEXTINPUT: {
            // ImGui decodes the text again, so the characters are exactly those the backend added;
            // then both copies leave io's queue. Text the backend did not add is left alone.
            ImVector<ImWchar>& typed = io.InputQueueCharacters;
            const int end = typed.Size;
            io.AddInputCharactersUTF8(event.text.text);
            Input text{Kind::Text};
            text.chars.assign(typed.begin() + end, typed.end());
            typed.resize(end);
            const int count = static_cast<int>(text.chars.size());
            if (count == 0 || end < count ||
                !std::equal(typed.begin() + (end - count), typed.end(), text.chars.begin()))
                return;
            typed.resize(end - count);
            queue_.push_back(std::move(text));
            return;
        }
        case SDL_MOUSEMOTION:
            queue_move(ImVec2(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)));
            return;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const int button = button_index(event.button.button);
            if (button < 0) return;
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            queued_buttons_.set(static_cast<std::size_t>(button), down);
            queued_pos_ = ImVec2(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
            Input press{down ? Kind::ButtonDown : Kind::ButtonUp};
            press.code = button;
            press.pos = queued_pos_;
            queue_.push_back(std::move(press));
            return;
        }
        case SDL_MOUSEWHEEL: {
            // The frames' turns are handed over from here, so io holds only this event's.
            const ImVec2 turns(io.MouseWheelH, io.MouseWheel);
            io.MouseWheelH = io.MouseWheel = 0.0f;
            if (turns.x != 0.0f || turns.y != 0.0f) queue_turn(turns);
            return;
        }
        case SDL_WINDOWEVENT: {
            // The pointer left the window. With a button held SDL keeps following it (the press
            // captured the mouse), so then its moves go on as before.
            if (event.window.event == SDL_WINDOWEVENT_LEAVE && queued_buttons_.none())
                queue_move(ImVec2(-FLT_MAX, -FLT_MAX));
            return;
        }
        default: return;
    }
}

bool InputQueue::Input::turned() const { return wheel.x != 0.0f || wheel.y != 0.0f; }

void InputQueue::queue_move(ImVec2 pos) {
    queued_pos_ = pos;
    // A move joins the moves and turns just before it, unless it leaves the window after turns:
    // those act where they were made.
    const bool leaving = pos.x == -FLT_MAX;
    if (!queue_.empty() && queue_.back().kind == Kind::Pointer && !(leaving && queue_.back().turned())) {
        queue_.back().pos = pos;
        return;
    }
    Input move{Kind::Pointer};
    move.pos = pos;
    queue_.push_back(std::move(move));
}

void InputQueue::queue_turn(ImVec2 turns) {
    if (queue_.empty() || queue_.back().kind != Kind::Pointer) {
        Input pointer{Kind::Pointer};
        pointer.pos = queued_pos_;
        queue_.push_back(std::move(pointer));
    }
    ImVec2& wheel = queue_.back().wheel;
    wheel.x += turns.x;
    wheel.y += turns.y;
}

void InputQueue::next_frame(ImGuiIO& io) {
    std::bitset<KEY_COUNT> keys_changed;
    std::bitset<BUTTON_COUNT> buttons_changed;
    bool command_pressed = false;  // a key that edits or commands went down
    bool text_taken = false;
    bool keyboard_taken = false;  // a key event or text
    bool button_taken = false;
    bool pointer_placed = false;  // a button or the wheel acted where the pointer is
    ImVec2 wheel(0.0f, 0.0f);
    while (!queue_.empty()) {
        const Input& input = queue_.front();
        if (input.kind == Kind::KeyDown || input.kind == Kind::KeyUp) {
            const auto index = static_cast<std::size_t>(input.code);
            const bool modifier = is_modifier_key(input.code);
            const bool command = !modifier && (!is_character_key(input.code) || (input.mods & COMMAND_MODIFIERS) != 0);
            const Uint16 mods_changed = input.mods ^ mods_;
            if (button_taken || (command && keys_changed.test(index)) || (command_pressed && mods_changed != 0) ||
                (text_taken && (mods_changed & COMMAND_MODIFIERS) != 0))
                break;
            keys_changed.set(index);
            down_.set(index, input.kind == Kind::KeyDown);
            mods_ = input.mods;
            keyboard_taken = true;
            if (command && input.kind == Kind::KeyDown) command_pressed = true;
        } else if (input.kind == Kind::Text) {
            if (button_taken || command_pressed) break;
            for (ImWchar c : input.chars) io.InputQueueCharacters.push_back(c);
            text_taken = keyboard_taken = true;
        } else if (input.kind == Kind::ButtonDown || input.kind == Kind::ButtonUp) {
            const auto button = static_cast<std::size_t>(input.code);
            if (keyboard_taken || buttons_changed.test(button) || (pointer_placed && !same_place(input.pos, pos_)))
                break;
            buttons_changed.set(button);
            buttons_.set(button, input.kind == Kind::ButtonDown);
            pos_ = input.pos;
            button_taken = pointer_placed = true;
        } else {  // Pointer
            if (pointer_placed && !same_place(input.pos, pos_)) break;
            pos_ = input.pos;
            if (input.turned()) {
                wheel.x += input.wheel.x;
                wheel.y += input.wheel.y;
                pointer_placed = true;
            }
        }
        queue_.pop_front();
    }
    for (std::size_t key = 0; key < down_.size(); ++key) io.KeysDown[key] = down_.test(key);
    io.KeyCtrl = (mods_ & KMOD_CTRL) != 0;
    io.KeyShift = (mods_ & KMOD_SHIFT) != 0;
    io.KeyAlt = (mods_ & KMOD_ALT) != 0;
    io.KeySuper = (mods_ & KMOD_GUI) != 0;
    for (std::size_t button = 0; button < buttons_.size(); ++button) io.MouseDown[button] = buttons_.test(button);
    io.MousePos = pos_;
    io.MouseWheelH += wheel.x;
    io.MouseWheel += wheel.y;
}

}  // namespace quarven
