// Every key press reaches ImGui, however the events fall between frames. Events go through
// ImGui's SDL backend and then the key queue, as in the window loop, and a text field shows what
// the presses did. SDL's modifier state is left empty: by the time the loop reads a batch of
// events, SDL already holds the state after the last of them.

#include <SDL.h>
#include <backends/imgui_impl_sdl.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <functional>
#include <string>

#include "app/key_queue.hpp"
#include "headless_gui.hpp"
#include "widget_harness.hpp"

namespace quarven::testing {
namespace {

// A text field holding `initial`, active with the cursor at its end.
class Field {
public:
    explicit Field(const std::string& initial) {
        ImGuiIO& io = ImGui::GetIO();
        io.KeyMap[ImGuiKey_Backspace] = SDL_SCANCODE_BACKSPACE;
        io.KeyMap[ImGuiKey_A] = SDL_SCANCODE_A;
        initial.copy(buffer, sizeof buffer - 1);
        gui.frame(draw);
        gui.click(ImVec2(field_max.x - 4, (field_min.y + field_max.y) / 2), draw);  // right of the text
    }

    void key(Uint32 type, SDL_Scancode code, Uint16 mods = KMOD_NONE, bool repeat = false) {
        SDL_Event event{};
        event.type = type;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.repeat = repeat ? 1 : 0;
        event.key.keysym.scancode = code;
        event.key.keysym.mod = mods;
        send(event);
    }
    void tap(SDL_Scancode code, Uint16 mods = KMOD_NONE) {
        key(SDL_KEYDOWN, code, mods);
        key(SDL_KEYUP, code, mods);
    }
    void text(const char* utf8) {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        SDL_strlcpy(event.text.text, utf8, sizeof event.text.text);
        send(event);
    }
    void frame() {
        keys.next_frame(ImGui::GetIO());
        gui.frame(draw);
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) frame();
    }
    // A frame with io's keyboard as the test left it, without the queue.
    void frame_without_queue() { gui.frame(draw); }

    HeadlessGui gui;
    KeyQueue keys;
    char buffer[128] = {};

private:
    void send(const SDL_Event& event) {
        ImGui_ImplSDL2_ProcessEvent(&event);
        keys.note(event, ImGui::GetIO());
    }

    ImVec2 field_min, field_max;
    const std::function<void()> draw = hosted([this] {
        ImGui::InputText("##field", buffer, sizeof buffer);
        field_min = ImGui::GetItemRectMin();
        field_max = ImGui::GetItemRectMax();
    });
};

constexpr SDL_Scancode BACKSPACE = SDL_SCANCODE_BACKSPACE;

TEST(KeyQueue, EveryPressCountsWithTheModifiersHeldAtIt) {
    const struct {
        const char* name;
        const char* initial;
        std::function<void(Field&)> events;  // frame() separates the frames' events
        const char* expected;
    } cases[] = {
        {"two Backspace taps within one frame", "abcd",
         [](Field& f) {
             f.tap(BACKSPACE);
             f.tap(BACKSPACE);
         },
         "ab"},
        {"a Backspace tap, then another in the next frame", "abcd",
         [](Field& f) {
             f.tap(BACKSPACE);
             f.frame();
             f.tap(BACKSPACE);
         },
         "ab"},
        {"Ctrl+A pressed and released, then a character typed, within one frame", "hello",
         [](Field& f) {
             f.key(SDL_KEYDOWN, SDL_SCANCODE_LCTRL, KMOD_LCTRL);
             f.tap(SDL_SCANCODE_A, KMOD_LCTRL);
             f.key(SDL_KEYUP, SDL_SCANCODE_LCTRL);
             f.text("x");
         },
         "x"},
        {"Ctrl+A and Backspace within one frame", "hello",
         [](Field& f) {
             f.key(SDL_KEYDOWN, SDL_SCANCODE_LCTRL, KMOD_LCTRL);
             f.tap(SDL_SCANCODE_A, KMOD_LCTRL);
             f.key(SDL_KEYUP, SDL_SCANCODE_LCTRL);
             f.tap(BACKSPACE);
         },
         ""},
        {"two Backspace taps and then a character, within one frame, in that order", "abcd",
         [](Field& f) {
             f.tap(BACKSPACE);
             f.tap(BACKSPACE);
             f.text("x");
         },
         "abx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Field field(c.initial);
        c.events(field);
        field.frames(8);
        EXPECT_STREQ(field.buffer, c.expected);
    }
}

// A Backspace held for 40 frames, with SDL's repeat events, deletes as many characters as ImGui's
// own repeat gives a key held down; a tap right after the release, in the same batch, counts too.
TEST(KeyQueue, AHeldKeyRepeatsAsUsualAndATapRightAfterItsReleaseCounts) {
    const std::string initial(100, 'x');
    constexpr int HELD_FRAMES = 40;

    Field held_down(initial);
    ImGuiIO& io = ImGui::GetIO();
    io.KeysDown[BACKSPACE] = true;
    for (int i = 0; i < HELD_FRAMES; ++i) held_down.frame_without_queue();
    io.KeysDown[BACKSPACE] = false;
    for (int i = 0; i < 4; ++i) held_down.frame_without_queue();
    const std::size_t repeated = initial.size() - std::string(held_down.buffer).size();
    ASSERT_GT(repeated, 5u);

    Field queued(initial);
    queued.key(SDL_KEYDOWN, BACKSPACE);
    for (int i = 0; i < HELD_FRAMES; ++i) {
        if (i >= 16 && i % 2 == 0) queued.key(SDL_KEYDOWN, BACKSPACE, KMOD_NONE, true);  // SDL's repeat
        queued.frame();
    }
    queued.key(SDL_KEYUP, BACKSPACE);
    queued.tap(BACKSPACE);
    queued.frames(4);
    EXPECT_EQ(initial.size() - std::string(queued.buffer).size(), repeated + 1);
}

}  // namespace
}  // namespace quarven::testing
