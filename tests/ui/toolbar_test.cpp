// The page toolbar and the profile table, driven through the headless GUI.

#include "widgets/toolbar.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/fonts.hpp"
#include "selection_look.hpp"
#include "widget_text.hpp"
#include "widget_harness.hpp"

namespace quarven::testing {
namespace {

// Each click below aims at the centre of an expected rectangle, so a layout that is off by a pixel
// or two still lands inside the intended button.
ImVec2 centre(const ImRect& r) { return r.GetCenter(); }

// A button with an icon and the label, as the toolbar and the table show them.
ToolbarButton icon_button(std::string_view label) {
    // The width helpers measure buttons built this way, so the expected rectangles leave room for
    // an icon as well as the label, as the real toolbar and table buttons do.
    ToolbarButton b;
    b.icon = "bytes://icon";
    b.label = label;
    return b;
}

// ---- Page toolbar -------------------------------------------------------------------------

struct ToolbarFlags {
    // Each flag is raised by its callback through set_flag_callback and stays raised until the
    // test clears the whole struct with flags = {}.
    bool reset = false;
    bool apply = false;
    bool calibrate = false;
    int acted = 0;  // how often the page saw a raised flag right after drawing
};

// The defaults describe a connected device with pending changes, a Calibrate button and no
// countdown. Tests fill the fields by position in this order, so {false, true, true, std::nullopt}
// means disconnected, with changes, with Calibrate and without a countdown.
struct ToolbarCase {
    bool connected = true;
    bool has_changes = true;
    bool with_calibrate = true;
    // An empty countdown draws no badge, and neither does a countdown without changes;
    // CountdownBadgeAtTheApplyButtonsCorner checks both cases.
    std::optional<std::uint64_t> countdown;
};

// The returned draw function captures c and flags by reference, so both must outlive every frame
// it is passed to. A fresh PageToolbar is built in each frame from the case, so changing the case
// between frames takes effect in the next one.
std::function<void()> toolbar_page(const ToolbarCase& c, ToolbarFlags& flags) {
    return hosted([&c, &flags] {
        PageToolbar tb;
        tb.countdown_seconds = c.countdown;
        tb.device_name = "Drovanix Pedals";
        tb.on_reset = set_flag_callback(flags.reset);
        tb.on_apply = set_flag_callback(flags.apply);
        // Without this callback no Calibrate button is shown, and Reset moves to the right edge
        // that toolbar_rects(gui, false) predicts.
        if (c.with_calibrate) tb.on_calibrate = set_flag_callback(flags.calibrate);
        tb.connected = c.connected;
        tb.has_changes = c.has_changes;
        // The callbacks, which hold references into flags, are moved into the toolbar. A click's
        // callback runs inside this call, so the check right after it already sees the raised
        // flag.
        show_page_toolbar(std::move(tb));
        // The page acts on the flags after the toolbar returns, in the same frame.
        if (flags.reset || flags.apply || flags.calibrate) ++flags.acted;
    });
}

// These are the screen rectangles where the tests expect each button. calibrate stays
// default-constructed when the toolbar has no Calibrate button.
struct ToolbarRects {
    ImRect apply, reset, calibrate;
};

// Where the buttons lie: pushed against the right edge (20 px), 5 px apart, 32 px high.
ToolbarRects toolbar_rects(HeadlessGui& gui, bool with_calibrate) {
    ToolbarRects r;
    // The measuring is done inside a hosted frame, so the cursor and the available width are those
    // of the window that toolbar_page later draws into.
    gui.frame(hosted([&] {
        // The buttons are laid out from the right. right starts 20 px inside the content region
        // and moves left by each button's width plus the 5 px gap.
        const float right_edge = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x - 20.0f;
        const float top = ImGui::GetCursorScreenPos().y;
        // Each width comes from toolbar_button_width with the same 12.0f argument and label that
        // the toolbar uses, so a change of label or font moves the expected rectangles along with
        // the real ones.
        const float w_cal = toolbar_button_width(icon_button("Calibrate"), 12.0f);
        const float w_reset = toolbar_button_width(icon_button("Reset Config"), 12.0f);
        const float w_apply = toolbar_button_width(icon_button("Apply Config"), 12.0f);
        float right = right_edge;
        // With Calibrate the order from right to left is Calibrate, Reset, Apply. Apply's right
        // edge is then right_edge - w_cal - 5 - w_reset - 5; without Calibrate it is right_edge -
        // w_reset - 5.
        if (with_calibrate) {
            r.calibrate = ImRect(right - w_cal, top, right, top + 32.0f);
            right -= w_cal + 5.0f;
        }
        r.reset = ImRect(right - w_reset, top, right, top + 32.0f);
        right -= w_reset + 5.0f;
        r.apply = ImRect(right - w_apply, top, right, top + 32.0f);
    }));
    return r;
}

TEST(PageToolbar, EnabledRules) {
    struct Row {
        bool connected, has_changes;
        ToolbarButtonStates expected;
    };
    // A disconnected device turns every button off. With a connection, only one button also needs
    // changes, and DisabledButtonsCannotBeClicked shows through real clicks that this button is
    // Apply.
    const Row rows[] = {
        {false, false, {false, false, false}},
        {false, true, {false, false, false}},  // disconnected: everything off whatever the changes
        {true, false, {true, true, false}},
        {true, true, {true, true, true}},
    };
    for (const Row& row : rows) {
        const ToolbarButtonStates s = toolbar_button_states(row.connected, row.has_changes);
        // Bools stream as 1 or 0, so a failing row is named by two digits; for example, "10" is
        // connected without changes.
        EXPECT_EQ(s.calibrate, row.expected.calibrate) << row.connected << row.has_changes;
        EXPECT_EQ(s.reset, row.expected.reset) << row.connected << row.has_changes;
        EXPECT_EQ(s.apply, row.expected.apply) << row.connected << row.has_changes;
    }
}

TEST(PageToolbar, EachButtonRunsItsCallbackInTheFrameOfTheClick) {
    HeadlessGui gui;
    ToolbarCase c;
    // The rectangles are measured in an earlier frame with no toolbar drawn, so these tests hold
    // only while the toolbar's layout matches what toolbar_rects computes.
    const ToolbarRects rects = toolbar_rects(gui, true);

    ToolbarFlags flags;
    const auto page = toolbar_page(c, flags);
    gui.click(centre(rects.apply), page);
    EXPECT_TRUE(flags.apply);
    EXPECT_FALSE(flags.reset);
    EXPECT_FALSE(flags.calibrate);
    EXPECT_EQ(flags.acted, 1) << "the flag is raised in the release frame, before the page looks";

    // Clearing every flag and acted before the next click makes each check see only that click.
    flags = {};
    gui.click(centre(rects.reset), page);
    EXPECT_TRUE(flags.reset);
    EXPECT_FALSE(flags.apply);

    flags = {};
    gui.click(centre(rects.calibrate), page);
    EXPECT_TRUE(flags.calibrate);
    EXPECT_FALSE(flags.reset);
}

TEST(PageToolbar, DisabledButtonsCannotBeClicked) {
    HeadlessGui gui;
    const ToolbarRects rects = toolbar_rects(gui, true);

    // This case is disconnected, with changes, with Calibrate and with no countdown, so all three
    // buttons are off.
    ToolbarCase disconnected{false, true, true, std::nullopt};
    ToolbarFlags flags;
    // A new page function is made for each click, but all of them share the same flags. Any click
    // that got through would leave its flag raised for the single check below.
    for (const ImRect& r : {rects.apply, rects.reset, rects.calibrate})
        gui.click(centre(r), toolbar_page(disconnected, flags));
    EXPECT_FALSE(flags.apply || flags.reset || flags.calibrate);

    ToolbarCase unchanged{true, false, true, std::nullopt};
    gui.click(centre(rects.apply), toolbar_page(unchanged, flags));
    EXPECT_FALSE(flags.apply) << "Apply needs changes";
    // Reset needs only a connection, so with the same flags it is now raised while apply stays
    // down.
    gui.click(centre(rects.reset), toolbar_page(unchanged, flags));
    EXPECT_TRUE(flags.reset);
}

TEST(PageToolbar, WithoutCalibrateTheResetButtonTakesTheRightEdge) {
    HeadlessGui gui;
    // Without Calibrate, Reset is measured against the right edge where Calibrate would otherwise
    // sit.
    const ToolbarRects rects = toolbar_rects(gui, false);
    ToolbarCase c{true, true, false, std::nullopt};
    ToolbarFlags flags;
    const auto page = toolbar_page(c, flags);
    gui.click(centre(rects.reset), page);
    EXPECT_TRUE(flags.reset);
    flags = {};
    gui.click(centre(rects.apply), page);
    EXPECT_TRUE(flags.apply) << "Apply sits 5 px left of Reset";
    EXPECT_FALSE(flags.reset || flags.calibrate);
}

TEST(PageToolbar, TooltipsOnlyOnEnabledButtons) {
    HeadlessGui gui;
    const ToolbarRects rects = toolbar_rects(gui, true);
    ToolbarFlags flags;
    ToolbarCase connected{true, false, true, std::nullopt};
    // Reset is enabled with a connection even without changes, so hovering it must show a tooltip.
    // The pointer is moved first and two frames are drawn before the check.
    gui.mouse_move(centre(rects.reset));
    gui.frame(toolbar_page(connected, flags));
    gui.frame(toolbar_page(connected, flags));
    EXPECT_TRUE(tooltip_shown());

    gui.mouse_move(centre(rects.apply));  // disabled: no changes
    // After two frames over the disabled Apply button, no tooltip is shown, including none left
    // over from the earlier hover on Reset.
    gui.frame(toolbar_page(connected, flags));
    gui.frame(toolbar_page(connected, flags));
    EXPECT_FALSE(tooltip_shown());
}

// The badge: what countdown_badge adds to the draw list, measured in a real toolbar frame.
DrawnVertices badge_of(HeadlessGui& gui, const ToolbarCase& c) {
    // The same toolbar is drawn twice in one frame, first without and then with the countdown; the
    // difference in vertex count is the badge's. bounds and min_alpha come from the drawing with
    // the badge, so they cover the whole toolbar and not the badge alone.
    DrawnVertices with, without;
    ToolbarFlags flags;
    gui.frame(hosted([&] {
        const ImVec2 start = ImGui::GetCursorScreenPos();
        ToolbarCase no_badge = c;
        no_badge.countdown.reset();
        const auto draw_case = [&](const ToolbarCase& tc) {
            PageToolbar tb;
            tb.countdown_seconds = tc.countdown;
            tb.device_name = "Pedals";
            tb.on_reset = set_flag_callback(flags.reset);
            tb.on_apply = set_flag_callback(flags.apply);
            tb.on_calibrate = set_flag_callback(flags.calibrate);
            tb.connected = tc.connected;
            tb.has_changes = tc.has_changes;
            show_page_toolbar(std::move(tb));
        };
        without = vertices_drawn_by([&] { draw_case(no_badge); });
        // PushID(1) gives the second toolbar widget IDs distinct from the first, so drawing the
        // same widgets twice does not collide. Moving the cursor back to start puts the second
        // toolbar exactly over the first, so both drawings have the same positions.
        ImGui::PushID(1);
        ImGui::SetCursorScreenPos(start);
        with = vertices_drawn_by([&] { draw_case(c); });
        ImGui::PopID();
    }));
    DrawnVertices badge;
    // For example, if the plain toolbar adds N vertices and the one with the badge adds N + k,
    // count is k; a count of zero means no badge was drawn.
    badge.count = with.count - without.count;
    badge.bounds = with.bounds;
    badge.min_alpha = with.min_alpha;
    return badge;
}

TEST(PageToolbar, CountdownBadgeAtTheApplyButtonsCorner) {
    HeadlessGui gui;
    const ToolbarRects rects = toolbar_rects(gui, true);
    // The badge is centred 5 px in from the Apply button's top-right corner.
    const ImVec2 badge_centre(rects.apply.Max.x - 5.0f, rects.apply.Min.y + 5.0f);

    // Shown with changes and a countdown; the circle of radius 12 rises above the button.
    const DrawnVertices three = badge_of(gui, {true, true, true, 3});
    // Because the bounds cover the whole toolbar, their top is the badge's top, which lies above
    // the button: the centre minus 12 px of radius and about 1 px of ring.
    EXPECT_GT(three.count, 0);
    EXPECT_NEAR(three.bounds.Min.y, badge_centre.y - 13.0f, 1.0f);

    // Two digits fit the same circle: more glyph vertices, the same outline.
    const DrawnVertices twelve = badge_of(gui, {true, true, true, 12});
    // The second digit adds glyph vertices while the circle, and with it the topmost vertex, stays
    // where it was; the 0.01 tolerance allows only float noise.
    EXPECT_GT(twelve.count, three.count);
    EXPECT_NEAR(twelve.bounds.Min.y, three.bounds.Min.y, 0.01f);

    // Drawn even while Apply is disabled (disconnected), in full colour.
    gui.frame(hosted([&] {
        PageToolbar tb;
        tb.countdown_seconds = 3;
        tb.has_changes = true;
        tb.connected = false;
        tb.device_name = "x";
        show_page_toolbar(std::move(tb));
        // countdown_badge is called directly with the measured Apply rectangle, so these bounds
        // and this alpha belong to the badge alone.
        DrawnVertices badge = vertices_drawn_by([&] { countdown_badge(ImGui::GetWindowDrawList(), rects.apply, 3); });
        // A lowest alpha of 255 means that no vertex of the badge is drawn translucent, even
        // though Apply is disabled.
        EXPECT_EQ(badge.min_alpha, 255u);
        EXPECT_NEAR(badge.bounds.GetCenter().x, badge_centre.x, 1.0f);
        EXPECT_NEAR(badge.bounds.GetCenter().y, badge_centre.y, 1.0f);
        EXPECT_NEAR(badge.bounds.GetWidth(), 27.0f, 1.5f);  // radius 12, the 2 px ring and its smoothing
    }));
    // Through the whole toolbar as well, a disconnected device with changes still gets badge
    // vertices.
    EXPECT_GT(badge_of(gui, {false, true, true, 3}).count, 0);

    // No badge without changes or without a countdown.
    EXPECT_EQ(badge_of(gui, {true, false, true, 3}).count, 0);
    // An empty countdown adds nothing, even with changes and a connection.
    EXPECT_EQ(badge_of(gui, {true, true, true, std::nullopt}).count, 0);
}

TEST(Callbacks, SetFlagAndStoreString) {
    bool flag = false;
    auto raise = set_flag_callback(flag);
    // Raising the flag twice leaves it true; the callback only sets the flag and never toggles it.
    raise();
    raise();
    EXPECT_TRUE(flag);

    // The slot starts out filled, to show that each call overwrites whatever it held.
    std::optional<std::string> slot = "old";
    auto store = store_string_callback(slot);
    store("3-Race");
    store("Wet");
    EXPECT_EQ(slot, "Wet") << "the last name wins";
}

// ---- Profile table ------------------------------------------------------------------------

TEST(ProfileTable, DisplayNameHidesOnlyButtonBoxSlotPrefixes) {
    struct Row {
        const char* name;
        const char* button_box;
    };
    // As these rows show, a prefix is dropped only when it is an optional single '+', then digits
    // whose value is at most 255 (leading zeros allowed), then '-'. Only the first such prefix
    // goes: "1-2-3" becomes "2-3", "3-" becomes empty, while "300-Race", "++3-Race", "+-Race" and
    // "3a-Race" stay whole.
    const Row rows[] = {
        {"3-Race", "Race"},
        {"255-Default", "Default"},
        {"+7-Wet", "Wet"},
        {"007-Rally", "Rally"},
        {"3-", ""},
        {"Race-Setup", "Race-Setup"},
        {"300-Race", "300-Race"},
        {"256-X", "256-X"},
        {"-Race", "-Race"},
        {"+-Race", "+-Race"},
        {"++3-Race", "++3-Race"},
        {"3a-Race", "3a-Race"},
        {"Default Profile", "Default Profile"},
        {"1-2-3", "2-3"},
    };
    for (const Row& row : rows) {
        // The second argument, true, applies the prefix rule; false returns every name unchanged.
        EXPECT_EQ(profile_display_name(row.name, true), row.button_box) << row.name;
        EXPECT_EQ(profile_display_name(row.name, false), row.name) << "pedal and handbrake names are shown whole";
    }
}

TEST(ProfileTable, ClosedLabelShortensLongNamesOnCharacterBoundaries) {
    // A name longer than 18 bytes keeps a 15-byte head followed by "...", 18 bytes in all. "Wet
    // Weather End" is those 15 bytes.
    EXPECT_EQ(profile_closed_label("Wet Weather Endurance"), "Wet Weather End...");
    EXPECT_EQ(profile_closed_label("Eighteen bytes ok!"), "Eighteen bytes ok!");  // exactly 18
    EXPECT_EQ(profile_closed_label("Nineteen bytes ok!!"), "Nineteen bytes ...");
    // "é" takes bytes 14 and 15 (0-based): the cut falls inside it and goes back before it.
    const std::string accented = "abcdefghijklmn\xC3\xA9xyz1234";
    EXPECT_EQ(profile_closed_label(accented), "abcdefghijklmn...");
    // A four-byte character straddling the cut.
    const std::string emoji = "abcdefghijkl\xF0\x9F\x8F\x81xyz";
    // The four-byte character spans bytes 12 to 15, so a 15-byte head would end inside it. The
    // label keeps only the 12 bytes before it.
    EXPECT_EQ(profile_closed_label(emoji), "abcdefghijkl...");
}

TEST(ProfileTable, BlankNamesAndTheButtonRules) {
    EXPECT_TRUE(is_blank(""));
    EXPECT_TRUE(is_blank("   "));
    EXPECT_TRUE(is_blank(" \t\n\r\v\f"));
    EXPECT_TRUE(is_blank("\xC2\xA0\xE3\x80\x80\xE2\x80\x83"));  // no-break, ideographic and em spaces
    EXPECT_FALSE(is_blank(" a "));
    EXPECT_FALSE(is_blank("\xE2\x80\x8B"));  // zero-width space is not white space
    // A byte that is not valid UTF-8 makes the name not blank.
    EXPECT_FALSE(is_blank("\xFF"));

    // Save is off for the default profile's untouched name: exactly "Default Profile" with the
    // second argument true. A trailing space already counts as a different name, and a blank name
    // is off whatever the second argument is.
    EXPECT_FALSE(save_enabled_default("Default Profile", true));
    EXPECT_TRUE(save_enabled_default("Default Profile", false));
    EXPECT_TRUE(save_enabled_default("Default Profile ", true));
    EXPECT_FALSE(save_enabled_default("  ", false));
    EXPECT_TRUE(save_enabled_default("Race", true));

    // Revert is on only when the edited name differs from the current one.
    EXPECT_FALSE(revert_enabled_default("3-Race", "3-Race"));
    EXPECT_TRUE(revert_enabled_default("Race", "3-Race"));

    // Delete needs the edited name to equal the current one and the third argument to be false.
    EXPECT_TRUE(delete_enabled("Race", "Race", false));
    EXPECT_FALSE(delete_enabled("Race", "Race", true));
    EXPECT_FALSE(delete_enabled("Race2", "Race", false));
}

// No button acts on a blank name, whatever the page's overrides say: "Save" would store under
// it, "Revert" would restore it, "Delete" would remove it. Restoring a real name into a blanked
// field stays possible.
TEST(ProfileTable, NoButtonActsOnABlankName) {
    struct Case {
        const char* edited;
        const char* current;
        std::optional<bool> override_both;
        bool revert, save, remove;
    };
    // override_both is passed as both the save override and the revert override. A true override
    // still cannot turn Save on for a blank edited name. Revert stays on while the current name is
    // real, for example a no-break space typed over "Race".
    const Case cases[] = {
        {"", "", std::nullopt, false, false, false},    {"", "", true, false, false, false},
        {" ", " ", std::nullopt, false, false, false},  {"Race", "", std::nullopt, false, true, false},
        {"Race", "", true, false, true, false},         {"", "Race", std::nullopt, true, false, false},
        {"\xC2\xA0", "Race", true, true, false, false}, {"Race", "Race", std::nullopt, false, true, true},
    };
    for (const Case& c : cases) {
        // The third argument is false, so the outcome comes from the blank rules and the overrides
        // alone.
        const ProfileButtonStates on =
            profile_button_states(c.edited, c.current, false, c.override_both, c.override_both);
        EXPECT_EQ(on.revert, c.revert) << "'" << c.edited << "' / '" << c.current << "'";
        EXPECT_EQ(on.save, c.save) << "'" << c.edited << "' / '" << c.current << "'";
        EXPECT_EQ(on.remove, c.remove) << "'" << c.edited << "' / '" << c.current << "'";
    }
}

// A page's profile table, with the record's edited name and the page's flags.
struct TablePage {
    // The defaults model the default profile with its name untouched, the state in which
    // DefaultProfileUntouchedHasEveryButtonDisabled expects every button off.
    std::string current = "Default Profile";
    std::vector<std::string> profiles{"Default Profile", "Race"};
    // The table changes edited in place, so typing and Revert show up in this field after the
    // frame.
    std::optional<std::string> edited = "Default Profile";
    std::optional<std::string> selected;
    std::optional<bool> save_override;
    std::optional<bool> revert_override;
    bool is_default = true;
    bool slot_prefixed = false;
    bool save = false;
    bool remove = false;

    // The returned function captures this, so the TablePage must outlive it. A new
    // ProfileTableArgs is built in each frame from the current fields, so a field changed between
    // clicks is used from the next frame on.
    std::function<void()> draw() {
        return hosted([this] {
            show_profile_table(ProfileTableArgs{current, profiles, set_flag_callback(save), set_flag_callback(remove),
                                                store_string_callback(selected), edited, save_override, revert_override,
                                                is_default, slot_prefixed});
        });
    }
};

struct TableRects {
    ImRect combo, name, revert, save, remove;
};

// The table's row: 20 px margin, 12 px padding, "Profile:", 12 px, drop-down 150, 12 px,
// name field 150, then the buttons 8 px apart.
TableRects table_rects(HeadlessGui& gui) {
    TableRects r;
    gui.frame(hosted([&] {
        const ImVec2 o = ImGui::GetCursorScreenPos();
        const float top = o.y + 12.0f;
        // The drop-down starts after the margin, the padding, the "Profile:" label measured at 14
        // px, and 12 px more. If the label is 60 px wide, for example, it starts at o.x + 104.
        float x = o.x + 20.0f + 12.0f + text_size(14.0f, "Profile:").x + 12.0f;
        r.combo = ImRect(x, top, x + 150.0f, top + 32.0f);
        x += 150.0f + 12.0f;
        r.name = ImRect(x, top, x + 150.0f, top + 32.0f);
        x += 150.0f + 8.0f;
        // The buttons use the same width helper as the page toolbar and run left to right: Revert,
        // Save, Delete, with 8 px between them.
        const float w_revert = toolbar_button_width(icon_button("Revert"), 12.0f);
        r.revert = ImRect(x, top, x + w_revert, top + 32.0f);
        x += w_revert + 8.0f;
        const float w_save = toolbar_button_width(icon_button("Save"), 12.0f);
        r.save = ImRect(x, top, x + w_save, top + 32.0f);
        x += w_save + 8.0f;
        r.remove = ImRect(x, top, x + toolbar_button_width(icon_button("Delete"), 12.0f), top + 32.0f);
    }));
    return r;
}

TEST(ProfileTable, DefaultProfileUntouchedHasEveryButtonDisabled) {
    HeadlessGui gui;
    const TableRects rects = table_rects(gui);
    TablePage page;
    // Each click draws fresh frames of the same page; none of the three clicks may raise a flag or
    // change the edited name.
    for (const ImRect& r : {rects.revert, rects.save, rects.remove}) gui.click(centre(r), page.draw());
    EXPECT_FALSE(page.save);
    EXPECT_FALSE(page.remove);
    EXPECT_EQ(page.edited, "Default Profile");
}

TEST(ProfileTable, TypingANameEnablesSaveAndRevertButNotDelete) {
    HeadlessGui gui;
    const TableRects rects = table_rects(gui);
    TablePage page;
    // The click focuses the name field. End is held over one frame so the caret moves past the
    // existing text before " 2" is typed.
    gui.click(centre(rects.name), page.draw());
    gui.key(ImGuiKey_End, true);
    gui.frame(page.draw());
    gui.key(ImGuiKey_End, false);
    gui.type_chars(" 2");
    gui.frame(page.draw());
    EXPECT_EQ(page.edited, "Default Profile 2");

    // Delete is off because the edited name no longer matches the current profile.
    gui.click(centre(rects.remove), page.draw());
    EXPECT_FALSE(page.remove);
    gui.click(centre(rects.save), page.draw());
    EXPECT_TRUE(page.save);
    // Revert writes the current name back into edited.
    gui.click(centre(rects.revert), page.draw());
    EXPECT_EQ(page.edited, "Default Profile");
}

TEST(ProfileTable, BlankNameDisablesSave) {
    HeadlessGui gui;
    const TableRects rects = table_rects(gui);
    TablePage page;
    // The page is not the default profile, so only the blank rule can turn Save off here.
    page.is_default = false;
    page.current = "Race";
    page.edited = "   ";
    gui.click(centre(rects.save), page.draw());
    EXPECT_FALSE(page.save);
    // Spaces around a real character do not make a name blank.
    page.edited = " x ";
    gui.click(centre(rects.save), page.draw());
    EXPECT_TRUE(page.save);
}

TEST(ProfileTable, OverridesDecideSaveAndRevert) {
    HeadlessGui gui;
    const TableRects rects = table_rects(gui);
    TablePage page;
    page.is_default = false;
    page.current = "Race";
    page.edited = "Race 2";
    // Both overrides are false, so Save and Revert stay off even though the name has changed.
    page.save_override = false;
    page.revert_override = false;
    gui.click(centre(rects.save), page.draw());
    gui.click(centre(rects.revert), page.draw());
    EXPECT_FALSE(page.save);
    EXPECT_EQ(page.edited, "Race 2");

    // The edited name equals the current one again, so Delete's own rule allows it, while the true
    // overrides keep Save on.
    page.edited = "Race";
    page.save_override = true;
    page.revert_override = true;
    gui.click(centre(rects.save), page.draw());
    EXPECT_TRUE(page.save);
    gui.click(centre(rects.remove), page.draw());
    EXPECT_TRUE(page.remove) << "Delete has no override";
}

TEST(ProfileTable, ButtonBoxNameFieldHidesTheSlotAndRevertRestoresIt) {
    HeadlessGui gui;
    const TableRects rects = table_rects(gui);
    TablePage page;
    // With slot prefixes on, the field shows the display name "Race" instead of "3-Race".
    page.slot_prefixed = true;
    page.is_default = false;
    page.current = "3-Race";
    page.profiles = {"3-Race", "12-Wet Weather Endurance"};
    page.edited = "3-Race";

    gui.click(centre(rects.name), page.draw());
    EXPECT_EQ(page.edited, "3-Race") << "focusing the field changes nothing";
    gui.key(ImGuiKey_End, true);
    gui.frame(page.draw());
    gui.key(ImGuiKey_End, false);
    gui.type_chars("X");
    gui.frame(page.draw());
    // The typed X is appended to the "Race" shown in the field, and the field writes that text
    // back without the slot prefix.
    EXPECT_EQ(page.edited, "RaceX") << "the typed text, without the slot prefix";

    // Revert brings back the full current name, prefix included.
    gui.click(centre(rects.revert), page.draw());
    EXPECT_EQ(page.edited, "3-Race");
}

// The current profile's row of the open list is a selected item, in both themes.
class ProfileList : public ::testing::TestWithParam<Theme> {};

TEST_P(ProfileList, CurrentRowIsBlackTextOnTheSelectionBackground) {
    HeadlessGui gui(GetParam());
    const TableRects rects = table_rects(gui);
    TablePage page;
    page.profiles = {"Race", "Default Profile", "Wet"};
    // The click opens the list, and the next frame lets its pop-up window exist and become active
    // before it is looked up.
    gui.click(centre(rects.combo), page.draw());
    gui.frame(page.draw());
    // "##Combo_00" is the name the toolkit gives a combo's pop-up window at the first level.
    ImGuiWindow* list = ImGui::FindWindowByName("##Combo_00");
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->Active);
    // expect_selected_entry checks the current row's look in the list's own draw list.
    expect_selected_entry(*list->DrawList);
}

// The parameter names become the test-name suffixes, for example
// BothThemes/ProfileList.CurrentRowIsBlackTextOnTheSelectionBackground/Dark.
INSTANTIATE_TEST_SUITE_P(BothThemes, ProfileList, ::testing::Values(Theme::Dark, Theme::Light),
                         [](const auto& info) { return info.param == Theme::Dark ? "Dark" : "Light"; });

// The drop-down and the name field, with their text, follow their widget's state: at rest the
// row's outline (the drop-down with the faint weak fill, the field on the bar background), hovered
// and pressed the base look (the field keeping its bar background), the open drop-down the open
// look with its list in the window stroke over the pop-up shadow. The buttons keep their own
// colours.
class ProfileTableText : public ::testing::TestWithParam<Theme> {};

TEST_P(ProfileTableText, FollowsRestingHoveredPressedAndOpen) {
    const Theme theme = GetParam();
    HeadlessGui gui(theme);
    const TableRects rects = table_rects(gui);
    TablePage page;
    page.current = "Race";
    page.edited = "Race";
    page.is_default = false;
    // The table is drawn into the window named widget_host, so its draw list holds every field and
    // button vertex checked here.
    const ImDrawList& list = *ImGui::FindWindowByName("widget_host")->DrawList;
    const auto text = [&](const ImRect& r) { return text_colors_in(list, r); };
    const auto expected = [&](WidgetState state) { return std::set<ImU32>{state_text(theme, state)}; };
    const bool dark = theme == Theme::Dark;
    // The row's outline and the bar background are given here per theme, not taken from
    // state_frame.
    const ImU32 row_outline = dark ? IM_COL32(0x3C, 0x3C, 0x3C, 255) : IM_COL32(0xDC, 0xDC, 0xDC, 255);
    const ImU32 bar_background = dark ? IM_COL32(0x2E, 0x30, 0x38, 255) : IM_COL32(0xE6, 0xE6, 0xE6, 255);
    const auto expect_look = [&](const ImRect& r, WidgetState state, const char* what) {
        EXPECT_EQ(text(r), expected(state)) << what;
        // The drop-down and the name field share the row, so they are told apart by their left x.
        const bool combo = r.Min.x == rects.combo.Min.x;
        StateFrame frame = state_frame(theme, state);
        // At rest, the expected frame is replaced by the row's own: a faint white fill with alpha
        // 10 and the row outline.
        if (state == WidgetState::Resting) frame = StateFrame{IM_COL32(255, 255, 255, 10), row_outline, false};
        // The name field keeps the bar background as its fill in every state, so only its outline
        // and text follow the state.
        if (!combo) frame.fill = bar_background;
        expect_frame(list, r, frame, theme, std::string(combo ? "drop-down " : "name field ") + what);
    };
    // This point lies off the row, so nothing there is hovered.
    const ImVec2 away(700, 700);

    gui.mouse_move(away);
    gui.frame(page.draw());
    expect_look(rects.combo, WidgetState::Resting, "resting");
    expect_look(rects.name, WidgetState::Resting, "resting");
    EXPECT_EQ(text(rects.remove), std::set<ImU32>{current_theme_colors().text}) << "Delete keeps its own colour";

    // Each widget goes through hover, press and release. The drop-down then opens, and the name
    // field takes focus for typing.
    for (const ImRect& r : {rects.combo, rects.name}) {
        gui.mouse_move(r.GetCenter());
        gui.frame(page.draw());
        expect_look(r, WidgetState::Hovered, "hovered");
        gui.mouse_down();
        gui.frame(page.draw());
        expect_look(r, WidgetState::Pressed, "pressed");
        gui.mouse_up();
        gui.frame(page.draw());
        // As in the other tests, the state after the click is checked one frame after the release.
        gui.frame(page.draw());
        if (r.Min.x == rects.combo.Min.x) {
            expect_look(r, WidgetState::Open, "open");
            ImGuiWindow* open_list = ImGui::FindWindowByName("##Combo_00");
            ASSERT_NE(open_list, nullptr);
            expect_popup_frame(*open_list, theme);
            gui.mouse_move(away);
            gui.frame(page.draw());
            expect_look(r, WidgetState::Open, "open whatever the pointer does");
            // Escape closes the list, so the drop-down can return to its resting look.
            gui.press_key(ImGuiKey_Escape, page.draw());
        } else {
            expect_look(r, WidgetState::Pressed, "being typed into");
            // Enter ends the typing, so the field can return to its resting look.
            gui.press_key(ImGuiKey_Enter, page.draw());
        }
        gui.mouse_move(away);
        gui.frame(page.draw());
        expect_look(r, WidgetState::Resting, "resting again");
    }
}

INSTANTIATE_TEST_SUITE_P(BothThemes, ProfileTableText, ::testing::Values(Theme::Dark, Theme::Light),
                         [](const auto& info) { return info.param == Theme::Dark ? "Dark" : "Light"; });

// While the name is being typed, the field is outlined as a pressed widget (white on dark, black
// on light); at rest it keeps the row's outline.
class ProfileNameOutline : public ::testing::TestWithParam<Theme> {};

TEST_P(ProfileNameOutline, IsThePressedOutlineWhileTyping) {
    HeadlessGui gui(GetParam());
    const TableRects rects = table_rects(gui);
    TablePage page;
    page.current = "Race";
    page.edited = "Race";
    // The opaque vertices along the field's left edge: its outline and the fill's rounded corners.
    const auto left_edge = [&] {
        // The strip is 4 px wide around the field's left edge and 2 px taller than the field at
        // each end.
        const ImRect edge(rects.name.Min.x - 2.0f, rects.name.Min.y - 2.0f, rects.name.Min.x + 2.0f,
                          rects.name.Max.y + 2.0f);
        std::set<ImU32> colors;
        for (const ImDrawVert& v : ImGui::FindWindowByName("widget_host")->DrawList->VtxBuffer) {
            // The alpha byte is read by shifting by IM_COL32_A_SHIFT; keeping only 0xFF drops the
            // translucent fringe vertices that anti-aliasing adds.
            if ((v.col >> IM_COL32_A_SHIFT) == 0xFF && edge.Contains(v.pos)) colors.insert(v.col);
        }
        return colors;
    };

    gui.mouse_move(ImVec2(700, 700));
    gui.frame(page.draw());
    EXPECT_TRUE(left_edge().count(current_theme_colors().outline)) << "at rest";
    gui.click(rects.name.GetCenter(), page.draw());
    // A frame after the click lets the field's typing state show in what is drawn.
    gui.frame(page.draw());
    const std::set<ImU32> typing = left_edge();
    EXPECT_TRUE(typing.count(current_visuals().active.bg_stroke.color)) << "while typing";
    // The resting outline must be gone while typing, not just joined by the pressed one.
    EXPECT_FALSE(typing.count(current_theme_colors().outline));
}

INSTANTIATE_TEST_SUITE_P(BothThemes, ProfileNameOutline, ::testing::Values(Theme::Dark, Theme::Light),
                         [](const auto& info) { return info.param == Theme::Dark ? "Dark" : "Light"; });

// Escape closes the open list in the frame in which it is pressed, before its rows are laid out,
// so a row released on in that same frame is not picked: no profile is selected.
TEST(ProfileTable, EscapeClosesTheListWithoutSelecting) {
    HeadlessGui gui;
    const TableRects rects = table_rects(gui);
    TablePage page;
    page.profiles = {"Default Profile", "Race", "Wet"};
    gui.click(centre(rects.combo), page.draw());
    gui.frame(page.draw());
    ImGuiWindow* list = ImGui::FindWindowByName("##Combo_00");
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->Active);
    // The button goes down on the row of "Race" (not the current profile) and comes up there in
    // the frame in which Escape goes down: a list still laid out in that frame would pick "Race".
    const float row_pitch = LIST_ROW_HEIGHT + LIST_ROW_SPACING;
    gui.mouse_move(
        ImVec2(list->Pos.x + list->Size.x * 0.5f, list->DC.CursorStartPos.y + row_pitch + LIST_ROW_HEIGHT * 0.5f));
    gui.frame(page.draw());
    gui.mouse_down();
    gui.frame(page.draw());
    gui.mouse_up();
    // The release and the Escape press fall into the same frame, the case the list must not treat
    // as a pick.
    gui.key(ImGuiKey_Escape, true);
    gui.frame(page.draw());
    EXPECT_FALSE(list->Active) << "the list is gone in the frame of the press";
    // With the any-ID and any-level flags, this checks that no pop-up of any kind is still open.
    EXPECT_FALSE(ImGui::IsPopupOpen(0u, ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel));
    gui.key(ImGuiKey_Escape, false);
    gui.frame(page.draw());
    EXPECT_FALSE(list->Active);
    EXPECT_FALSE(page.selected.has_value());
    EXPECT_EQ(page.edited, "Default Profile");

    // Escape with the list closed does nothing; the drop-down opens again as before.
    gui.press_key(ImGuiKey_Escape, page.draw());
    gui.click(centre(rects.combo), page.draw());
    gui.frame(page.draw());
    // The list opens again, so the earlier Escape left the drop-down usable.
    EXPECT_TRUE(list->Active);
}

TEST(ProfileTable, PickingARowSelectsItsFullName) {
    HeadlessGui gui;
    const TableRects rects = table_rects(gui);
    TablePage page;
    page.slot_prefixed = true;
    page.current = "3-Race";
    page.edited = "3-Race";
    // Names that would mean something to the toolkit as labels or formats.
    page.profiles = {"3-Race", "4-Wet##hidden", "5-%s%n"};

    gui.click(centre(rects.combo), page.draw());
    gui.frame(page.draw());  // the list takes its size
    ImGuiWindow* list = ImGui::FindWindowByName("##Combo_00");
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->Active);
    const float row_pitch = LIST_ROW_HEIGHT + LIST_ROW_SPACING;
    const ImVec2 first_row(list->Pos.x + list->Size.x * 0.5f, list->DC.CursorStartPos.y + LIST_ROW_HEIGHT * 0.5f);
    // The click lands on the second row, one pitch below the first.
    gui.click(ImVec2(first_row.x, first_row.y + row_pitch), page.draw());
    // selected receives the whole stored name, with its slot prefix and the "##" part, not the
    // text shown in the field.
    EXPECT_EQ(page.selected, "4-Wet##hidden");

    gui.click(centre(rects.combo), page.draw());
    gui.frame(page.draw());
    list = ImGui::FindWindowByName("##Combo_00");
    ASSERT_TRUE(list->Active);
    gui.click(ImVec2(first_row.x, first_row.y + 2.0f * row_pitch), page.draw());
    // The "%s%n" comes back literally, so the name is not read as a format.
    EXPECT_EQ(page.selected, "5-%s%n");
}

TEST(ProfileTable, ALongListOpensAtTheCurrentRowAsWideAsItsWidestName) {
    HeadlessGui gui;
    const TableRects rects = table_rects(gui);
    TablePage page;
    page.is_default = false;
    std::vector<std::string> names;
    for (int i = 0; i < 5000; ++i) names.push_back("Profile " + std::to_string(i));
    // The long name sits at index 10, far from the current row, so the list's width has to come
    // from every name, not only those in view.
    names[10] = "A profile with a rather long name indeed";
    page.profiles = names;
    page.current = "Profile 4000";
    page.edited = page.current;

    gui.click(centre(rects.combo), page.draw());
    gui.frame(page.draw());
    ImGuiWindow* list = ImGui::FindWindowByName("##Combo_00");
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->Active);
    // The list is at least as wide as the widest name plus LIST_TEXT_INSET on each side.
    EXPECT_GE(list->Size.x, text_size(BODY_FONT_SIZE, names[10]).x + 2.0f * LIST_TEXT_INSET);

    // The current row is in view; the row below it picks its own name.
    const float row_pitch = LIST_ROW_HEIGHT + LIST_ROW_SPACING;
    // Row 4000's middle, found with the same pitch, must lie inside the list window, so the list
    // has scrolled to the current row on opening.
    const float current_y = list->DC.CursorStartPos.y + 4000.0f * row_pitch + LIST_ROW_HEIGHT * 0.5f;
    EXPECT_GT(current_y, list->Pos.y);
    EXPECT_LT(current_y + row_pitch, list->Pos.y + list->Size.y);
    // A click one pitch lower picks "Profile 4001", so the scrolled rows still line up with their
    // names.
    gui.click(ImVec2(list->Pos.x + list->Size.x * 0.5f, current_y + row_pitch), page.draw());
    EXPECT_EQ(page.selected, "Profile 4001");
}

}  // namespace
}  // namespace quarven::testing
