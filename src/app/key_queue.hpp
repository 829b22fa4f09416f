#pragma once
// Hands the keyboard to ImGui one frame at a time, so that every key press counts.
//
// ImGui 1.86 reads the keyboard as a state per frame (io.KeysDown[], io.KeyCtrl, KeyShift,
// KeyAlt, KeySuper), and its SDL backend writes that state straight from each event, with the
// modifiers SDL holds when the events are read. Key events that arrive together between two
// frames are merged: two taps of a key count once, a tap released before the frame is never
// seen, and a Ctrl+A pressed and released together loses its Ctrl.
//
// This queue keeps the keyboard events in their order and gives each frame only as many as it
// can tell apart:
// - a key changes at most once per frame, so every press has a frame with the key down and its
//   release a frame with the key up;
// - once a key other than a modifier has gone down in a frame, or text was typed in it, the
//   modifiers stay as they were at that moment; a later change waits for the next frame;
// - typed text (SDL_TEXTINPUT) keeps its place among the keys: ImGui's text fields take a
//   frame's characters before its keys, so text typed after a key press waits for the next frame.
// A key held down changes nothing from frame to frame and ImGui repeats it as it always does;
// SDL's repeat events for a key already down are not presses.

#include <SDL.h>
#include <imgui.h>

#include <bitset>
#include <deque>
#include <vector>

namespace quarven {

class KeyQueue {
public:
    // Every event, after ImGui's SDL backend has processed it. The characters of a text event,
    // which the backend has just added to io's input queue, are taken back out and handed over
    // in their turn.
    void note(const SDL_Event& event, ImGuiIO& io);
    // Before ImGui::NewFrame (after the backend's NewFrame): sets io's keys and modifiers for
    // this frame and adds the characters typed in it, from the events queued.
    void next_frame(ImGuiIO& io);

private:
    static constexpr int KEY_COUNT = IM_ARRAYSIZE(ImGuiIO::KeysDown);

    enum class Kind { KeyDown, KeyUp, Text };
    struct Input {
        Kind kind;
        int key = 0;                 // KeyDown, KeyUp: the scan code
        Uint16 mods = 0;             // KeyDown, KeyUp: Ctrl, Shift, Alt and GUI after the event
        std::vector<ImWchar> chars;  // Text
    };

    std::deque<Input> queue_;
    std::bitset<KEY_COUNT> down_;         // as the frames see the keys
    std::bitset<KEY_COUNT> queued_down_;  // as they are after every queued event
    Uint16 mods_ = 0;                     // as the frames see the modifiers
};

}  // namespace quarven
