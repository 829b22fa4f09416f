// The three setting rows, drawn alone in a window at the origin and driven by the mouse.

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>

#include "app/theme.hpp"
#include "headless_gui.hpp"
#include "pages/settings_rows.hpp"
#include "selection_look.hpp"
#include "widget_text.hpp"

namespace quarven::testing {
namespace {

// This is the width of the host window; the rows put their controls against its right edge, so
// every control position below is measured back from 900.
constexpr float ROW_WIDTH = 900.0f;

// Runs body in a borderless window at (0, 0), ROW_WIDTH wide, so a row starts at the origin.
void in_host_window(const std::function<void()>& body) {
    // The position and size are the same every frame, so a control lies on the click frames where
    // the test measured it.
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(ROW_WIDTH, 200));
    // Zero padding makes the row begin at (0, 0); it is popped after Begin so only the window
    // takes it.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::Begin("host", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings);
    ImGui::PopStyleVar();
    body();
    ImGui::End();
}

// Rows start at y 0, so half the row height is the vertical centre of every control in the row.
float row_centre_y() { return settings_row_height() / 2.0f; }

// Counts the frames in which a row reported a change.
struct ChangeLog {
    int frames_changed = 0;
    // Called once per drawn frame, so the count is of frames that reported a change, not of
    // changes within one frame.
    void record(bool changed) { frames_changed += changed ? 1 : 0; }
};

// The list of the open combo box; null while no list is open.
ImGuiWindow* open_combo_list() {
    ImGuiContext& g = *ImGui::GetCurrentContext();
    // Returns the window of the first open popup; each test opens at most one list at a time.
    if (g.OpenPopupStack.Size == 0) return nullptr;
    return g.OpenPopupStack[0].Window;
}

// Centre of entry i of the open combo box's list.
ImVec2 choice_centre(int i) {
    ImGuiWindow* list = open_combo_list();
    // A missing list fails the test and yields a point off screen, so the click that follows hits
    // nothing.
    EXPECT_NE(list, nullptr);
    if (list == nullptr) return ImVec2(-100, -100);
    // Entries are taken to be SETTINGS_CHOICE_HEIGHT tall with 2 px between them, so entry 1's
    // centre is CursorStartPos.y + height + 2 + height / 2; x is 20 px into the list.
    const float pitch = SETTINGS_CHOICE_HEIGHT + 2.0f;
    return ImVec2(list->DC.CursorStartPos.x + 20.0f,
                  list->DC.CursorStartPos.y + pitch * static_cast<float>(i) + SETTINGS_CHOICE_HEIGHT / 2.0f);
}

// ---- Theme row ----

struct ThemeCase {
    const char* name;
    Theme start;
    bool click_dark;  // else click "Light"
    Theme expected;
    // Counted in frames: clicking the theme already in force reports no change.
    int expected_changes;
};

class ThemeRowTest : public ::testing::TestWithParam<ThemeCase> {};

TEST_P(ThemeRowTest, ClickSetsThemeOnlyWhenItDiffers) {
    const ThemeCase& c = GetParam();
    HeadlessGui gui;
    Theme theme = c.start;
    ChangeLog log;
    const auto draw = [&] {
        in_host_window([&] {
            bool changed = false;
            // changed is reset every frame, so each frame's report stands on its own.
            theme_settings_row(IM_COL32_WHITE, IM_COL32(150, 150, 150, 255), theme, changed);
            log.record(changed);
        });
    };
    // "Dark" is the rightmost button; "Light" sits 20 px to its left.
    const float dark_x = ROW_WIDTH - THEME_BUTTON_WIDTH / 2.0f;
    // With button width W and spacing S, light_x = 900 - W - S - W/2, the centre of the button to
    // the left of "Dark".
    const float light_x = ROW_WIDTH - THEME_BUTTON_WIDTH - THEME_BUTTON_SPACING - THEME_BUTTON_WIDTH / 2.0f;
    gui.click(ImVec2(c.click_dark ? dark_x : light_x, row_centre_y()), draw);
    // The extra frame after the click lets the count also cover the frame that follows the change.
    gui.frame(draw);
    EXPECT_EQ(theme, c.expected);
    EXPECT_EQ(log.frames_changed, c.expected_changes);
}

INSTANTIATE_TEST_SUITE_P(Cases, ThemeRowTest,
                         ::testing::Values(ThemeCase{"DarkWhileLight", Theme::Light, true, Theme::Dark, 1},
                                           ThemeCase{"LightWhileDark", Theme::Dark, false, Theme::Light, 1},
                                           ThemeCase{"DarkWhileDark", Theme::Dark, true, Theme::Dark, 0},
                                           ThemeCase{"LightWhileLight", Theme::Light, false, Theme::Light, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ThemeRow, ClickBesideTheButtonsChangesNothing) {
    HeadlessGui gui;
    Theme theme = Theme::Dark;
    ChangeLog log;
    const auto draw = [&] {
        in_host_window([&] {
            bool changed = false;
            theme_settings_row(IM_COL32_WHITE, IM_COL32_WHITE, theme, changed);
            log.record(changed);
        });
    };
    // The 20 px gap between the two buttons.
    gui.click(ImVec2(ROW_WIDTH - THEME_BUTTON_WIDTH - THEME_BUTTON_SPACING / 2.0f, row_centre_y()), draw);
    EXPECT_EQ(theme, Theme::Dark);
    EXPECT_EQ(log.frames_changed, 0);
}

// ---- Language row ----

struct LanguageFixture {
    HeadlessGui gui;
    // Starts empty; each test sets it before the first frame.
    std::string language;
    ChangeLog log;
    // Captures this, so the fixture must not be copied after construction; the tests use it in
    // place.
    std::function<void()> draw = [this] {
        in_host_window([this] {
            bool changed = false;
            language_settings_row(rgb_hex(0x25A995), IM_COL32_WHITE, IM_COL32_WHITE, IM_COL32_WHITE, language, changed);
            log.record(changed);
        });
    };
    // The combo is right-aligned, so its centre is half its width in from x 900.
    ImVec2 combo_centre() const { return ImVec2(ROW_WIDTH - LANGUAGE_COMBO_WIDTH / 2.0f, row_centre_y()); }
};

TEST(LanguageRow, UnknownLanguageIsKeptUntilEnglishIsChosen) {
    LanguageFixture f;
    // Klingon is not among the list's entries; the row shows it and keeps it until another entry
    // is picked.
    f.language = "Klingon";
    for (int i = 0; i < 5; ++i) f.gui.frame(f.draw);
    EXPECT_EQ(f.language, "Klingon");  // drawing alone never replaces it

    f.gui.click(f.combo_centre(), f.draw);
    // The click frame opens the list, and the next frame lays it out so its position can be read.
    f.gui.frame(f.draw);
    ASSERT_NE(open_combo_list(), nullptr);
    EXPECT_EQ(f.language, "Klingon");  // opening the list changes nothing
    EXPECT_EQ(f.log.frames_changed, 0);

    // Entry 0 is "English".
    f.gui.click(choice_centre(0), f.draw);
    f.gui.frame(f.draw);
    EXPECT_EQ(f.language, "English");
    EXPECT_EQ(f.log.frames_changed, 1);
    // Choosing an entry also closes the list.
    EXPECT_EQ(open_combo_list(), nullptr);
}

TEST(LanguageRow, ChoosingTheCurrentLanguageChangesNothing) {
    LanguageFixture f;
    f.language = "English";
    f.gui.click(f.combo_centre(), f.draw);
    f.gui.frame(f.draw);
    f.gui.click(choice_centre(0), f.draw);
    f.gui.frame(f.draw);
    EXPECT_EQ(f.language, "English");
    // Picking the entry already in force closes the list without reporting a change.
    EXPECT_EQ(f.log.frames_changed, 0);
}

TEST(LanguageRow, LanguageWithHashesOrPercentSignsIsKeptAsText) {
    LanguageFixture f;
    // "##" is ImGui's label and ID separator, and %s and %n are printf conversions; drawing three
    // frames must neither alter the string nor report a change.
    f.language = "Fr##%s%n";
    for (int i = 0; i < 3; ++i) f.gui.frame(f.draw);
    EXPECT_EQ(f.language, "Fr##%s%n");
    EXPECT_EQ(f.log.frames_changed, 0);
}

// The current value in the open list is a selected item, in both themes.
class LanguageList : public ::testing::TestWithParam<Theme> {};

TEST_P(LanguageList, CurrentEntryIsBlackTextOnTheSelectionBackground) {
    // The GUI is built in the theme under test, so the list is drawn in that theme's colours.
    HeadlessGui gui(GetParam());
    std::string language = "English";
    const ImU32 grey = rgb_hex(0x808080);
    const auto draw = [&] {
        in_host_window([&] {
            bool changed = false;
            language_settings_row(rgb_hex(0x25A995), grey, grey, grey, language, changed);
        });
    };
    gui.click(ImVec2(ROW_WIDTH - LANGUAGE_COMBO_WIDTH / 2.0f, row_centre_y()), draw);
    gui.frame(draw);
    ImGuiWindow* list = open_combo_list();
    ASSERT_NE(list, nullptr);
    // expect_selected_entry checks the list's own draw list, not the host window's.
    expect_selected_entry(*list->DrawList);
}

INSTANTIATE_TEST_SUITE_P(BothThemes, LanguageList, ::testing::Values(Theme::Dark, Theme::Light),
                         [](const auto& info) { return info.param == Theme::Dark ? "Dark" : "Light"; });

// ---- Automatic apply row ----

struct AutoApplyFixture {
    HeadlessGui gui;
    bool auto_apply = false;
    std::uint64_t interval = 5;
    ChangeLog log;
    // -2 lies outside the 0 to 1 the tests expect, so a reading of it shows the row was not drawn;
    // each frame overwrites it.
    float switch_position = -2.0f;
    std::function<void()> draw = [this] {
        in_host_window([this] {
            bool changed = false;
            auto_apply_settings_row(rgb_hex(0x25A995), IM_COL32_WHITE, IM_COL32_WHITE, IM_COL32_WHITE, auto_apply,
                                    interval, changed);
            log.record(changed);
            // GetID hashes the name in the host window's ID scope, the same scope the row was
            // drawn in.
            switch_position = settings_switch_position(ImGui::GetID(AUTO_APPLY_SWITCH_ID));
        });
    };
    // The switch is right-aligned, so its centre is half its width in from x 900.
    ImVec2 switch_centre() const { return ImVec2(ROW_WIDTH - SWITCH_WIDTH / 2.0f, row_centre_y()); }
    ImVec2 combo_centre() const {
        // The interval combo sits left of the switch with SWITCH_GAP between them, so its centre
        // is 900 - SWITCH_WIDTH - SWITCH_GAP - INTERVAL_COMBO_WIDTH / 2.
        return ImVec2(ROW_WIDTH - SWITCH_WIDTH - SWITCH_GAP - INTERVAL_COMBO_WIDTH / 2.0f, row_centre_y());
    }
};

TEST(AutoApplyRow, SwitchTogglesAndReportsTheChangeInTheClickFrame) {
    AutoApplyFixture f;
    f.gui.frame(f.draw);
    EXPECT_FLOAT_EQ(f.switch_position, 0.0f);  // first shown without a slide

    // The change is reported in the click frame itself, not in a later one.
    f.gui.click(f.switch_centre(), f.draw);
    EXPECT_TRUE(f.auto_apply);
    EXPECT_EQ(f.log.frames_changed, 1);

    f.gui.click(f.switch_centre(), f.draw);
    EXPECT_FALSE(f.auto_apply);
    EXPECT_EQ(f.log.frames_changed, 2);
}

TEST(AutoApplyRow, KnobSlidesOverTheFollowingFramesEasingOut) {
    AutoApplyFixture f;
    // The click is done step by step rather than by gui.click, so that the click frame and every
    // later one get a 0.02 s step.
    f.gui.frame(f.draw);
    f.gui.mouse_move(f.switch_centre());
    f.gui.frame(f.draw);
    f.gui.mouse_down();
    f.gui.frame(f.draw);
    f.gui.mouse_up();
    f.gui.frame(f.draw, 0.02f);  // the click frame: the slide starts
    ASSERT_TRUE(f.auto_apply);
    // The slide starts in the click frame, but the position drawn in that frame is still the old
    // one.
    EXPECT_FLOAT_EQ(f.switch_position, 0.0f);

    f.gui.frame(f.draw, 0.02f);
    const float first = f.switch_position;
    f.gui.frame(f.draw, 0.02f);
    const float second = f.switch_position;
    EXPECT_GT(first, 0.0f);
    EXPECT_LT(second, 1.0f);
    EXPECT_GT(first, second - first);  // eases out: the first step is the longest

    // After seven frames of 0.02 s from the click, the knob has reached 1 exactly.
    for (int i = 0; i < 5; ++i) f.gui.frame(f.draw, 0.02f);
    EXPECT_FLOAT_EQ(f.switch_position, 1.0f);
}

TEST(AutoApplyRow, IntervalComboIsDisabledWhileAutomaticApplyIsOff) {
    AutoApplyFixture f;
    // The switch is off, so clicking the combo opens no list.
    f.gui.click(f.combo_centre(), f.draw);
    f.gui.frame(f.draw);
    EXPECT_EQ(open_combo_list(), nullptr);

    f.gui.click(f.switch_centre(), f.draw);
    f.gui.click(f.combo_centre(), f.draw);
    f.gui.frame(f.draw);
    ASSERT_NE(open_combo_list(), nullptr);
    f.gui.click(choice_centre(1), f.draw);  // "10 Seconds"
    EXPECT_EQ(f.interval, 10u);
    EXPECT_EQ(f.log.frames_changed, 2);  // the switch, then the interval
}

// The closed combo box and its text follow the box's state (at rest unfilled but for the faint weak
// fill, inside the 1 px outline; otherwise the base look of the state), its open list has the
// window stroke and the pop-up shadow, and a disabled box rests at the disabled alpha.
class ComboText : public ::testing::TestWithParam<Theme> {};

TEST_P(ComboText, BoxAndTextFollowRestingHoveredPressedAndOpen) {
    LanguageFixture f;
    // The theme is set on the GUI before the first frame is drawn.
    f.gui.theme = GetParam();
    f.language = "English";
    const ImVec2 c = f.combo_centre();
    // The combo box is taken to span 16 px above and below the row's centre.
    const ImRect box(ImVec2(c.x - LANGUAGE_COMBO_WIDTH / 2.0f, c.y - 16.0f),
                     ImVec2(c.x + LANGUAGE_COMBO_WIDTH / 2.0f, c.y + 16.0f));
    // Collects the text colours drawn inside the box in the host window's draw list.
    const auto text = [&] { return text_colors_in(*ImGui::FindWindowByName("host")->DrawList, box); };
    // Each state expects exactly one text colour.
    const auto expected = [&](WidgetState state) { return std::set<ImU32>{state_text(GetParam(), state)}; };
    const auto frame = [&](WidgetState state, const char* what) {
        StateFrame look = state_frame(GetParam(), state);
        if (state == WidgetState::Resting) {
            look = StateFrame{IM_COL32(255, 255, 255, 10), IM_COL32_WHITE, false};  // the row's outline colour
        }
        expect_frame(*ImGui::FindWindowByName("host")->DrawList, box, look, GetParam(), what);
    };

    // With the pointer away from the box, the box is at rest.
    f.gui.mouse_move(ImVec2(10, 10));
    f.gui.frame(f.draw);
    EXPECT_EQ(text(), expected(WidgetState::Resting));
    frame(WidgetState::Resting, "resting");
    f.gui.mouse_move(c);
    f.gui.frame(f.draw);
    EXPECT_EQ(text(), expected(WidgetState::Hovered));
    frame(WidgetState::Hovered, "hovered");
    f.gui.mouse_down();
    f.gui.frame(f.draw);
    EXPECT_EQ(text(), expected(WidgetState::Pressed));
    frame(WidgetState::Pressed, "pressed");
    f.gui.mouse_up();
    f.gui.frame(f.draw);
    // The release frame opens the list, and the next frame draws it.
    f.gui.frame(f.draw);
    ASSERT_NE(open_combo_list(), nullptr);
    EXPECT_EQ(text(), expected(WidgetState::Open));
    frame(WidgetState::Open, "open");
    // Checks the open list's own stroke and shadow.
    expect_popup_frame(*open_combo_list(), GetParam());
    f.gui.mouse_move(ImVec2(10, 10));
    f.gui.frame(f.draw);
    EXPECT_EQ(text(), expected(WidgetState::Open)) << "open whatever the pointer does";
    frame(WidgetState::Open, "open, pointer away");
}

TEST_P(ComboText, DisabledIntervalBoxRestsAtTheDisabledAlpha) {
    // auto_apply starts false, so the interval box is disabled.
    AutoApplyFixture f;
    f.gui.theme = GetParam();
    const ImVec2 c = f.combo_centre();
    const ImRect box(ImVec2(c.x - INTERVAL_COMBO_WIDTH / 2.0f, c.y - 16.0f),
                     ImVec2(c.x + INTERVAL_COMBO_WIDTH / 2.0f, c.y + 16.0f));
    // Hovered and then pressed, the disabled box keeps its resting look at the disabled alpha.
    f.gui.mouse_move(c);
    f.gui.frame(f.draw);
    f.gui.mouse_down();
    f.gui.frame(f.draw);
    EXPECT_EQ(text_colors_in(*ImGui::FindWindowByName("host")->DrawList, box),
              std::set<ImU32>{at_disabled_alpha(state_text(GetParam(), WidgetState::Resting))});
    expect_frame(*ImGui::FindWindowByName("host")->DrawList, box,
                 StateFrame{IM_COL32(255, 255, 255, 5), at_disabled_alpha(IM_COL32_WHITE), false}, GetParam(),
                 "disabled, pressed");
    f.gui.mouse_up();
    // Releases the button so the GUI is not left with a held button.
    f.gui.frame(f.draw);
}

INSTANTIATE_TEST_SUITE_P(BothThemes, ComboText, ::testing::Values(Theme::Dark, Theme::Light),
                         [](const auto& info) { return info.param == Theme::Dark ? "Dark" : "Light"; });

// Escape closes an open list in the frame in which it is pressed, choosing nothing, for both
// combo boxes of the page.
TEST(SettingsCombos, EscapeClosesTheOpenListWithoutChoosing) {
    // Runs one open-then-Escape sequence against a row; both fixtures below use it.
    const auto escape_closes = [](HeadlessGui& gui, const std::function<void()>& draw, ImVec2 combo) {
        gui.click(combo, draw);
        gui.frame(draw);
        ImGuiWindow* list = open_combo_list();
        ASSERT_NE(list, nullptr);
        // The button goes down on an entry other than the current value and comes up there in the
        // frame in which Escape goes down: a list still laid out in that frame would choose it.
        gui.mouse_move(choice_centre(0));
        gui.frame(draw);
        gui.mouse_down();
        gui.frame(draw);
        gui.mouse_up();
        gui.key(ImGuiKey_Escape, true);
        // Mouse up and Escape down fall in the same frame.
        gui.frame(draw);
        EXPECT_EQ(open_combo_list(), nullptr);
        EXPECT_FALSE(list->Active) << "the list is gone in the frame of the press";
        gui.key(ImGuiKey_Escape, false);
        // Releasing Escape must not reopen the list.
        gui.frame(draw);
        EXPECT_EQ(open_combo_list(), nullptr);
    };

    LanguageFixture language;
    // Entry 0 is "English", which differs from the current "Klingon".
    language.language = "Klingon";
    escape_closes(language.gui, language.draw, language.combo_centre());
    EXPECT_EQ(language.language, "Klingon");
    EXPECT_EQ(language.log.frames_changed, 0);

    AutoApplyFixture interval;
    interval.auto_apply = true;
    // 7 is not an entry, so entry 0 differs from it; auto_apply is on so that the combo can open.
    interval.interval = 7;
    escape_closes(interval.gui, interval.draw, interval.combo_centre());
    EXPECT_EQ(interval.interval, 7u);
    EXPECT_EQ(interval.log.frames_changed, 0);
}

struct IntervalCase {
    const char* name;
    std::uint64_t start;
    int entry;
    std::uint64_t expected;
    // entry is the list index clicked; in these cases entries 0, 1 and 2 hold 5, 10 and 15.
    int expected_changes;
};

class IntervalChoiceTest : public ::testing::TestWithParam<IntervalCase> {};

TEST_P(IntervalChoiceTest, ChoosingAnEntryReplacesADifferentInterval) {
    const IntervalCase& c = GetParam();
    AutoApplyFixture f;
    // The switch must be on, or the combo stays disabled.
    f.auto_apply = true;
    f.interval = c.start;
    for (int i = 0; i < 3; ++i) f.gui.frame(f.draw);
    EXPECT_EQ(f.interval, c.start);  // an interval from the file stays while only drawn

    f.gui.click(f.combo_centre(), f.draw);
    f.gui.frame(f.draw);
    f.gui.click(choice_centre(c.entry), f.draw);
    f.gui.frame(f.draw);
    EXPECT_EQ(f.interval, c.expected);
    EXPECT_EQ(f.log.frames_changed, c.expected_changes);
}

// 18446744073709551615 is the largest uint64; replacing it with 10 counts as one change.
INSTANTIATE_TEST_SUITE_P(Cases, IntervalChoiceTest,
                         ::testing::Values(IntervalCase{"UnknownSevenToFive", 7, 0, 5, 1},
                                           IntervalCase{"UnknownSevenToFifteen", 7, 2, 15, 1},
                                           IntervalCase{"FiveToFifteen", 5, 2, 15, 1},
                                           IntervalCase{"TenToTenUnchanged", 10, 1, 10, 0},
                                           IntervalCase{"HugeToTen", 18446744073709551615u, 1, 10, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// Toggling the switch twice leaves an interval that is not in the list as it was.
TEST(AutoApplyRow, UnknownIntervalSurvivesTogglingTheSwitch) {
    AutoApplyFixture f;
    f.interval = 7;
    f.gui.click(f.switch_centre(), f.draw);
    f.gui.click(f.switch_centre(), f.draw);
    EXPECT_EQ(f.interval, 7u);
}

}  // namespace
}  // namespace quarven::testing
