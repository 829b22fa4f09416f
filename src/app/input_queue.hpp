#pragma once
// Hands the keyboard and the pointer to ImGui one frame at a time, in the order the user gave
// them, so that every key press counts and nothing typed is lost.
//
// ImGui 1.86 reads its input as a state per frame (io.KeysDown[], io.KeyCtrl, KeyShift, KeyAlt,
// KeySuper, io.MousePos, io.MouseDown[]), and its SDL backend writes that state straight from
// each event, or, for the pointer, from SDL's state when the frame starts. Events that arrive
// together between two frames are merged: two taps of a key count once, a Ctrl+A pressed and
// released together loses its Ctrl, and a click lands in the frame its events arrived in, where
// the pointer is by then, ahead of text typed before it (a click on another widget takes the
// text field's focus, and the text still to come is lost).
//
// This queue keeps the events in their order and gives each frame, from the front, as many as
// it can tell apart; the first one that would clash with what the frame already took waits for
// the next frame, and everything behind it with it:
// - a key that edits or commands (Backspace, the arrows, Enter, Escape, any key with Ctrl, Alt or
//   GUI...) changes at most once per frame, so every press has a frame with the key down and its
//   release a frame with the key up;
// - ImGui's text fields take a frame's characters before its keys, so text waits once such a key
//   went down in the frame; the modifiers stay as they were at that key, and after text Ctrl,
//   Alt and GUI stay as they were (with Ctrl down a text field ignores the characters);
// - a run of typed characters goes through in one frame, whatever the keys that type them
//   (letters, digits, punctuation, space) and Shift do between them;
// - a mouse button changes at most once per frame, never in a frame that took keys or text, and
//   keys and text wait behind it;
// - pointer-only input never makes other input wait: moves and wheel turns with no button, key or
//   text between them are merged as they come, the turns summed and acting where the last move
//   put the pointer, so a wheel that spins faster than the frames while the pointer moves piles
//   nothing up;
// - a click lands where it was made: a move to another place after it, or after the wheel
//   turned in the frame, waits for the next frame; once the pointer leaves the window (no button
//   held) it is nowhere, and turns made before it left act where they were made.
// A key held down changes nothing from frame to frame and ImGui repeats it as it always does;
// SDL's repeat events for a key already down are not presses.

#include <SDL.h>
#include <imgui.h>

#include <bitset>
#include <cfloat>
#include <deque>
#include <vector>

namespace quarven {

class InputQueue {
public:
    // Every event, after ImGui's SDL backend has processed it. What the backend has just added
    // to io for a text or wheel event is taken back out and handed over in its turn.
    void note(const SDL_Event& event, ImGuiIO& io);
    // Before ImGui::NewFrame, after the backend's NewFrame: sets io's keys, modifiers, pointer
    // position and buttons for this frame, and adds the characters and wheel turns taken in it.
    void next_frame(ImGuiIO& io);

private:
    static constexpr int KEY_COUNT = IM_ARRAYSIZE(ImGuiIO::KeysDown);
    static constexpr int BUTTON_COUNT = 3;  // left, right, middle, as the backend reads them

    // Pointer: moves and wheel turns merged, the pointer where the last move put it.
    enum class Kind { KeyDown, KeyUp, Text, Pointer, ButtonDown, ButtonUp };
    struct Input {
        explicit Input(Kind k) : kind(k) {}
        Kind kind;
        int code = 0;                // KeyDown, KeyUp: the scan code; ButtonDown, ButtonUp: the button
        Uint16 mods = 0;             // KeyDown, KeyUp: Ctrl, Shift, Alt and GUI after the event
        std::vector<ImWchar> chars;  // Text
        ImVec2 pos;                  // Pointer, ButtonDown, ButtonUp: where the pointer is
        ImVec2 wheel;                // Pointer: the horizontal and vertical turns, summed
        bool turned() const;
    };

    void queue_move(ImVec2 pos);
    void queue_turn(ImVec2 turns);

    std::deque<Input> queue_;
    std::bitset<KEY_COUNT> down_;               // as the frames see the keys
    std::bitset<KEY_COUNT> queued_down_;        // as they are after every queued event
    Uint16 mods_ = 0;                           // as the frames see the modifiers
    std::bitset<BUTTON_COUNT> buttons_;         // as the frames see the mouse buttons
    std::bitset<BUTTON_COUNT> queued_buttons_;  // as they are after every queued event
    ImVec2 pos_{-FLT_MAX, -FLT_MAX};            // as the frames see the pointer (nowhere yet)
    ImVec2 queued_pos_{-FLT_MAX, -FLT_MAX};     // after every queued event
};

}  // namespace quarven
