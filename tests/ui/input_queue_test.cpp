// Every key press and every click reaches ImGui in the order it was made, however the events
// fall between frames, and nothing typed is lost. Events go through ImGui's SDL backend and then
// the input queue, and each frame runs the backend's NewFrame before the queue, as in the window
// loop; the backend runs on SDL's window-less driver, where the window never has the pointer, so
// only the events place it. A text field and a Save button after it show what the events did.
// SDL's modifier state is left empty: by the time the loop reads a batch of events, SDL already
// holds the state after the last of them.

#include <SDL.h>
#include <backends/imgui_impl_sdl.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <cctype>
#include <functional>
#include <optional>
#include <string>

#include "app/input_queue.hpp"
#include "headless_gui.hpp"
#include "widget_harness.hpp"

namespace quarven::testing {
namespace {

// ImGui's SDL backend on a hidden window of SDL's window-less driver, as large as the headless
// display.
class SdlBackend {
public:
    SdlBackend() : context_(ImGui::GetCurrentContext()) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) ADD_FAILURE() << "SDL: " << SDL_GetError();
        window = SDL_CreateWindow("input", 0, 0, 1380, 780, SDL_WINDOW_HIDDEN);
        if (window == nullptr) ADD_FAILURE() << "SDL window: " << SDL_GetError();
        ImGui_ImplSDL2_InitForOpenGL(window, nullptr);
    }
    ~SdlBackend() {
        ImGui::SetCurrentContext(context_);
        ImGui_ImplSDL2_Shutdown();
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    SDL_Window* window = nullptr;

private:
    ImGuiContext* context_;
};

// Events sent as the window loop receives them, and frames run as it runs them.
class Events {
public:
    explicit Events(std::function<void()> draw_frame) : draw(std::move(draw_frame)) {}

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
    // Each character as a keyboard types it: its key goes down, the character, the key goes up;
    // capitals with Shift held around them.
    void type(const std::string& ascii) {
        for (char c : ascii) {
            const bool capital = std::isupper(static_cast<unsigned char>(c)) != 0;
            const SDL_Scancode code = character_key(c);
            if (capital) key(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT);
            const Uint16 mods = capital ? KMOD_LSHIFT : KMOD_NONE;
            key(SDL_KEYDOWN, code, mods);
            text(std::string(1, c).c_str());
            key(SDL_KEYUP, code, mods);
            if (capital) key(SDL_KEYUP, SDL_SCANCODE_LSHIFT);
        }
    }
    void move(ImVec2 to) {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.x = static_cast<Sint32>(to.x);
        event.motion.y = static_cast<Sint32>(to.y);
        send(event);
    }
    void button(Uint32 type, ImVec2 at) {
        SDL_Event event{};
        event.type = type;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = 1;
        event.button.x = static_cast<Sint32>(at.x);
        event.button.y = static_cast<Sint32>(at.y);
        send(event);
    }
    void click(ImVec2 at) {
        move(at);
        button(SDL_MOUSEBUTTONDOWN, at);
        button(SDL_MOUSEBUTTONUP, at);
    }
    void wheel(int turns) {
        SDL_Event event{};
        event.type = SDL_MOUSEWHEEL;
        event.wheel.y = turns;
        send(event);
    }
    void window_event(SDL_WindowEventID what) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = static_cast<Uint8>(what);
        send(event);
    }
    void frame() {
        ImGui::SetCurrentContext(gui.context());
        ImGui_ImplSDL2_NewFrame();
        input.next_frame(ImGui::GetIO());
        gui.frame(draw);
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) frame();
    }

    HeadlessGui gui;
    SdlBackend backend;
    InputQueue input;
    const std::function<void()> draw;

private:
    static SDL_Scancode character_key(char c) {
        const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower >= 'a' && lower <= 'z') return static_cast<SDL_Scancode>(SDL_SCANCODE_A + (lower - 'a'));
        if (lower >= '1' && lower <= '9') return static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (lower - '1'));
        if (lower == '0') return SDL_SCANCODE_0;
        if (lower == ' ') return SDL_SCANCODE_SPACE;
        if (lower == '-') return SDL_SCANCODE_MINUS;
        return SDL_SCANCODE_PERIOD;
    }
    void send(const SDL_Event& event) {
        ImGui::SetCurrentContext(gui.context());
        ImGui_ImplSDL2_ProcessEvent(&event);
        input.note(event, ImGui::GetIO());
    }
};

// A text field holding `initial`, active with the cursor at its end, and a Save button after it
// that keeps what the field held when it was clicked.
class Field : public Events {
public:
    explicit Field(const std::string& initial) : Events(hosted([this] { draw_field(); })) {
        initial.copy(buffer, sizeof buffer - 1);
        gui.frame(draw);
        gui.click(ImVec2(field_max.x - 4, (field_min.y + field_max.y) / 2), draw);  // right of the text
    }

    // A frame with io's keyboard as the test left it, without the queue.
    void frame_without_queue() { gui.frame(draw); }
    ImVec2 save_centre() const { return ImVec2((save_min.x + save_max.x) / 2, (save_min.y + save_max.y) / 2); }

    char buffer[128] = {};
    std::optional<std::string> saved;
    bool save_hovered = false;

private:
    void draw_field() {
        ImGui::InputText("##field", buffer, sizeof buffer);
        field_min = ImGui::GetItemRectMin();
        field_max = ImGui::GetItemRectMax();
        if (ImGui::Button("Save")) saved = buffer;
        save_hovered = ImGui::IsItemHovered();
        save_min = ImGui::GetItemRectMin();
        save_max = ImGui::GetItemRectMax();
    }

    ImVec2 field_min, field_max, save_min, save_max;
};

constexpr SDL_Scancode BACKSPACE = SDL_SCANCODE_BACKSPACE;

TEST(InputQueue, EveryPressCountsWithTheModifiersHeldAtIt) {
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
        {"a character typed twice within 2 ms, the second press reported as SDL's repeat", "",
         [](Field& f) {
             f.key(SDL_KEYDOWN, SDL_SCANCODE_S);
             f.text("s");
             f.key(SDL_KEYDOWN, SDL_SCANCODE_S, KMOD_NONE, true);
             f.text("s");
             f.key(SDL_KEYUP, SDL_SCANCODE_S);
         },
         "ss"},
        {"characters, Left, a character: the arrow keeps its place among them", "",
         [](Field& f) {
             f.type("ab");
             f.tap(SDL_SCANCODE_LEFT);
             f.type("c");
         },
         "acb"},
        {"characters, Backspace, characters", "",
         [](Field& f) {
             f.type("ab");
             f.tap(BACKSPACE);
             f.type("cd");
         },
         "acd"},
        {"Shift+Left right after characters selects the last of them, and the next one replaces it", "",
         [](Field& f) {
             f.type("ab");
             f.key(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT);
             f.tap(SDL_SCANCODE_LEFT, KMOD_LSHIFT);
             f.key(SDL_KEYUP, SDL_SCANCODE_LSHIFT);
             f.type("c");
         },
         "ac"},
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
TEST(InputQueue, AHeldKeyRepeatsAsUsualAndATapRightAfterItsReleaseCounts) {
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

// Typing fast gives many characters between two frames; a frame takes them all, capitals and
// spaces included, as long as no key that edits stands between them.
TEST(InputQueue, ARunOfTypedCharactersGoesThroughInOneFrame) {
    Field field("");
    field.type("Race Setup 2 - Wet Monza");
    field.frame();
    EXPECT_STREQ(field.buffer, "Race Setup 2 - Wet Monza");
}

TEST(InputQueue, AClickComesAfterWhatWasTypedBeforeItAndLandsWhereItWasMade) {
    const std::string long_name = "Endurance setup for the long night race at the ring - wet 2026 v14";
    ASSERT_EQ(long_name.size(), 66u);
    const struct {
        const char* name;
        const char* initial;
        std::function<void(Field&)> events;  // all within one frame
        std::string text;                    // the field's text in the end
        std::optional<std::string> saved;    // what Save kept
    } cases[] = {
        {"66 characters typed at full speed, then a click on Save", "",
         [&](Field& f) {
             f.type(long_name);
             f.click(f.save_centre());
         },
         long_name, long_name},
        {"characters typed, a click on Save, then the pointer moved away", "n",
         [](Field& f) {
             f.type("ame");
             f.click(f.save_centre());
             f.move(ImVec2(1300, 700));
         },
         "name", "name"},
        {"a click on Save, then characters typed: they come after the field lost its focus", "name",
         [](Field& f) {
             f.click(f.save_centre());
             f.type("xyz");
         },
         "name", "name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Field field(c.initial);
        c.events(field);
        field.frames(100);
        EXPECT_EQ(field.buffer, c.text);
        EXPECT_EQ(field.saved, c.saved);
    }
}

// Two lists side by side; the wheel is turned over the left one and the pointer then moves to the
// right one, in the same frame or in the next.
TEST(InputQueue, WheelTurnsScrollWhatIsUnderThePointerInTheFrameTheyActIn) {
    const ImVec2 left(HOST_ORIGIN.x + 100, HOST_ORIGIN.y + 100);
    const ImVec2 right(HOST_ORIGIN.x + 320, HOST_ORIGIN.y + 100);
    const struct {
        const char* name;
        bool frame_between;  // a frame between the turns and the move
        bool left_scrolled, right_scrolled;
    } cases[] = {
        {"turns, a frame, then the move: the turns act over the left list", true, true, false},
        {"turns and the move within one frame: they merge, and act where the pointer ended", false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        float scrolled[2] = {};
        Events events(hosted([&] {
            for (int list = 0; list < 2; ++list) {
                if (list == 1) ImGui::SameLine();
                ImGui::BeginChild(list == 0 ? "left" : "right", ImVec2(200, 200), true);
                for (int line = 0; line < 50; ++line) ImGui::TextUnformatted("line");
                scrolled[list] = ImGui::GetScrollY();
                ImGui::EndChild();
            }
        }));
        events.frames(2);  // the lists know their height
        events.move(left);
        events.wheel(-1);
        events.wheel(-1);
        if (c.frame_between) events.frame();
        events.move(right);
        events.frames(4);
        EXPECT_EQ(scrolled[0] > 0.0f, c.left_scrolled);
        EXPECT_EQ(scrolled[1] > 0.0f, c.right_scrolled);
    }
}

// A wheel spinning faster than the frames while the pointer moves: each frame takes all the moves
// and turns that came since the last one, summed, so a click after them is never held back, however
// many there were. Each case lists, frame by frame, what ImGui saw: the left button, the wheel, and
// where the pointer was.
TEST(InputQueue, PointerOnlyInputNeverMakesOtherInputWait) {
    struct Seen {
        bool down;
        float wheel;
        ImVec2 pos;
        bool operator==(const Seen& o) const {
            return down == o.down && wheel == o.wheel && pos.x == o.pos.x && pos.y == o.pos.y;
        }
    };
    const ImVec2 here(400, 300), beside(401, 300), there(700, 500), nowhere(-FLT_MAX, -FLT_MAX);
    // Turns, a 1 px move before each, back and forth, ending `here`.
    const auto wiggle = [&](Events& e, int turns) {
        for (int i = turns; i > 0; --i) {
            e.move(i % 2 == 0 ? beside : here);
            e.wheel(1);
        }
    };
    const auto frames = [](int count, Seen seen) { return std::vector<Seen>(static_cast<std::size_t>(count), seen); };
    const auto then = [](std::vector<Seen> a, const std::vector<Seen>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const struct {
        const char* name;
        std::function<void(Events&)> events;  // frame() separates the frames' events
        std::vector<Seen> seen;               // from the first frame on
    } cases[] = {
        {"300 turns, a move before each, then a click: all in the first frame, the release in the next",
         [&](Events& e) {
             wiggle(e, 300);
             e.click(here);
         },
         {{true, 300, here}, {false, 0, here}, {false, 0, here}}},
        {"300 turns alone, then a click",
         [&](Events& e) {
             e.move(here);
             for (int i = 0; i < 300; ++i) e.wheel(1);
             e.click(here);
         },
         {{true, 300, here}, {false, 0, here}, {false, 0, here}}},
        {"20 turns with moves between each two frames for 10 frames, then a click: nothing piles up",
         [&](Events& e) {
             for (int f = 0; f < 10; ++f) {
                 wiggle(e, 20);
                 e.frame();
             }
             e.click(here);
         },
         then(frames(10, {false, 20, here}), {{true, 0, here}, {false, 0, here}})},
        {"a move, a click, then turns: they act where the click was, with the release",
         [&](Events& e) {
             e.click(here);
             for (int i = 0; i < 300; ++i) e.wheel(1);
         },
         {{true, 0, here}, {false, 300, here}, {false, 0, here}}},
        {"a press, then moves and turns elsewhere: the press lands where it was made, they come next",
         [&](Events& e) {
             e.move(here);
             e.button(SDL_MOUSEBUTTONDOWN, here);
             e.move(there);
             for (int i = 0; i < 50; ++i) e.wheel(1);
         },
         {{true, 0, here}, {true, 50, there}, {true, 0, there}}},
        {"turns, a key, turns elsewhere: the key parts them, and the later turns wait for a frame",
         [&](Events& e) {
             e.move(here);
             e.wheel(1);
             e.tap(SDL_SCANCODE_A);
             e.move(there);
             e.wheel(1);
         },
         {{false, 1, here}, {false, 1, there}, {false, 0, there}}},
        {"turns, then the pointer leaves the window: they act where they were made",
         [&](Events& e) {
             wiggle(e, 30);
             e.window_event(SDL_WINDOWEVENT_LEAVE);
         },
         {{false, 30, here}, {false, 0, nowhere}, {false, 0, nowhere}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Seen> seen;
        Events events([&] {
            const ImGuiIO& io = ImGui::GetIO();
            seen.push_back({io.MouseDown[0], io.MouseWheel, io.MousePos});
        });
        c.events(events);
        events.frames(static_cast<int>(c.seen.size()) - static_cast<int>(seen.size()));
        ASSERT_EQ(seen.size(), c.seen.size());
        for (std::size_t i = 0; i < seen.size(); ++i) {
            EXPECT_TRUE(seen[i] == c.seen[i])
                << "frame " << i + 1 << ": saw down " << seen[i].down << ", wheel " << seen[i].wheel << " at "
                << seen[i].pos.x << "," << seen[i].pos.y << "; wanted down " << c.seen[i].down << ", wheel "
                << c.seen[i].wheel << " at " << c.seen[i].pos.x << "," << c.seen[i].pos.y;
        }
    }
}

TEST(InputQueue, APointerThatLeftTheWindowHoversNothing) {
    Field field("");
    field.move(field.save_centre());
    field.frame();
    ASSERT_TRUE(field.save_hovered);
    field.window_event(SDL_WINDOWEVENT_LEAVE);
    field.frame();
    EXPECT_FALSE(field.save_hovered);
}

// When the window loses the keyboard, SDL releases every key it holds; a Backspace held then
// stops deleting.
TEST(InputQueue, AKeyHeldWhenTheWindowLosesFocusDoesNotStayDown) {
    Field field(std::string(50, 'x'));
    field.key(SDL_KEYDOWN, BACKSPACE);
    field.frames(2);
    field.window_event(SDL_WINDOWEVENT_FOCUS_LOST);
    field.key(SDL_KEYUP, BACKSPACE);
    field.frames(60);
    EXPECT_EQ(std::string(field.buffer).size(), 49u);
    EXPECT_FALSE(ImGui::GetIO().KeysDown[BACKSPACE]);
}

}  // namespace
}  // namespace quarven::testing
