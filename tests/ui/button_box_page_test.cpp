// The button box page inside the application object: LED picking and palette previews, Apply
// to the slot of the profile name, automatic apply, Save numbering, Delete, and the take-over
// of the profile that the box reports at connection.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/fonts.hpp"
#include "config/profile_loading.hpp"
#include "config/toml_form.hpp"
#include "pages/button_box/controls.hpp"
#include "pages/button_box/mod.hpp"
#include "pages/button_box/utils.hpp"
#include "pages/stored_profiles.hpp"
#include "pedals_page_harness.hpp"
#include "usb/colors.hpp"
#include "widgets/color_picker.hpp"

namespace quarven::testing {
namespace {

// Builds a list of n identical colour strings; the tests use 29 (one per LED the editor keeps) or
// 30 (one more than that, to check trimming).
std::vector<std::string> colours(std::size_t n, const std::string& text) { return std::vector<std::string>(n, text); }

// Serializes a profile that holds only a colour list and a brightness, so that files written by
// `store` go through the same TOML form the page reads back with `load_button_box_config`.
std::string profile_text(const std::vector<std::string>& list, std::uint32_t brightness) {
    ButtonBoxConfig c;
    c.button_box.colors = list;
    c.button_box.led_brightness = brightness;
    return button_box_config_to_toml(c).value();
}

// Cuts a colour list to the 29 LEDs the page keeps and leaves shorter lists as they are; a
// 30-entry list from the box loses its last entry, which is what the page's previews and stores
// are compared against.
std::vector<Rgb> first_29(std::vector<Rgb> list) {
    if (list.size() > 29) list.resize(29);
    return list;
}

// Each test gets a fresh harness opened on the button box page, with its own profile directory,
// clock, shared status and command channel, so files and sent commands never carry over between
// tests.
class ButtonBoxPage : public ::testing::Test {
protected:
    AppHarness h{Page::ButtonBox};

    ButtonBoxConfig& state() { return h.app.button_box_state; }
    // Profile names are given without an ending; the directory listing in the first test shows the
    // same profiles as "3-Race.toml" and "255-Default.toml".
    std::filesystem::path file(const std::string& name) const { return h.dir.file("button_box", name); }

    void SetUp() override {
        // Loading under DEFAULT_PROFILE_NAME leaves the active name blank (the last test asserts
        // this). Parking the mouse at (-100, -100), outside the window, keeps the first frames
        // from hovering over or clicking any widget.
        h.app.button_box_state = load_button_box_config(h.dir.path(), DEFAULT_PROFILE_NAME);
        h.gui.mouse_move(ImVec2(-100, -100));
    }

    void store(const std::string& name, const std::vector<std::string>& list, std::uint32_t brightness = 100) {
        // Writes straight to disk and bypasses the page. A brightness of 100 leaves colours
        // unscaled when they are turned into LED values.
        write_text_file(file(name), profile_text(list, brightness));
    }

    // The box connects: the worker found `profile` for `slot` and sent its colours.
    void connect(std::uint8_t slot, const std::string& profile, const std::vector<Rgb>& shown) {
        // All five status fields are set through one `write()` handle, so the page sees
        // connection, slot, profile name and LED colours from the same report.
        auto s = h.shared->write();
        s->button_box_status.connected = true;
        s->button_box_status.name = "Drovanix Button Box";
        s->button_box_status.profile_index = slot;
        s->button_box_status.pending_profile_name = profile;
        s->button_box_status.led_colors = shown;
    }
    // The box connects on `slot` showing the stored profile `name`, as the worker sent it.
    void connect_stored(std::uint8_t slot, const std::string& name, const std::vector<std::string>& list,
                        std::uint32_t brightness = 100) {
        store(name, list, brightness);
        // The colours the box reports come from the same list and brightness as the stored file,
        // so the page finds nothing to change and sends nothing.
        connect(slot, name, led_colors_from_profile(list, brightness));
    }
    // The page shows the stored profile `name`, without a box.
    void show_stored(const std::string& name, const std::vector<std::string>& list) {
        store(name, list);
        // With no box connected the page has no device profile to take over, so what is loaded
        // here stays on screen until a test connects one.
        state() = load_button_box_config(h.dir.path(), name);
        state().active_profile_name = name;
    }
    // LED i coloured with palette cell k: a click on the LED, then one on the cell.
    void colour_led(std::size_t i, int k) {
        // The first click only selects the LED. The second click writes the cell's colour into
        // that LED's entry and sends a preview when a box is connected.
        h.click(led(i));
        h.click(palette_cell(k));
    }
    // Automatic apply after `interval` seconds, the box on 3-Race, and then LED 2 turned blue.
    void blue_led_2_with_auto_apply_after(std::uint64_t interval) {
        // Automatic apply is switched on before connecting, and the two frames let the page take
        // over "3-Race" first, so the blue edit (palette cell 8, which test 570 reads back as {0,
        // 0, 255}) is the one change that arms the deadline.
        h.app.app_settings.auto_apply = true;
        h.app.app_settings.auto_apply_interval = interval;
        connect_stored(3, "3-Race", colours(29, "#FF112233"));
        h.frames(2);
        colour_led(2, 8);
    }
    // Only the connected flag drops; the slot, name and LED colours from the last report stay in
    // the shared status.
    void disconnect() { h.shared->write()->button_box_status.connected = false; }
    // The worker publishes the colours it was last given.
    void publish(const std::vector<Rgb>& shown) { h.shared->write()->button_box_status.led_colors = shown; }

    // Where things are on the page (the central panel starts at the side menu's width).
    ImRect picture() {
        // The picture is centred in the width left between the side menu and the LED editor of a
        // 1380 px wide window. The vertical offsets add up to 83 px from the top of the panel.
        const float row_x = SIDE_MENU_WIDTH + (1380.0f - SIDE_MENU_WIDTH - LED_EDITOR_WIDTH) / 2.0f;
        const float top = 20.0f + 32.0f + 10.0f + 6.0f + 15.0f;
        return ImRect(ImVec2(row_x, top + LED_PANEL_MARGIN),
                      ImVec2(row_x + LED_PICTURE_WIDTH, top + LED_PANEL_MARGIN + LED_PICTURE_HEIGHT));
    }
    // Uses the same `led_geometry` the page places LEDs with, so a click on this centre lands on
    // LED i whatever the picture's layout.
    ImVec2 led(std::size_t i) { return led_geometry(picture(), i).center; }
    ImVec2 palette_cell(int k) {
        float header = 0;
        // Text can only be measured inside a live ImGui frame with the font pushed, so the header
        // height is taken in a throwaway frame. It is the tallest of the 20 px title, 16 px and
        // the current line height.
        h.gui.frame([&] {
            float title = 0;
            {
                FontScope font(20.0f);
                title = ImGui::CalcTextSize("Button Box").y;
            }
            header = std::max({title, 16.0f, ImGui::GetTextLineHeight()});
        });
        const ImRect p = picture();
        const float x = p.Max.x + LED_PANEL_GAP + LED_PANEL_MARGIN + 22.0f;
        const float y = p.Min.y + header + 10.0f + WHEEL_SIZE + 10.0f + 6.0f + 10.0f;
        // The palette is 12 cells per row on a 30 px pitch, and the click goes to the middle of a
        // 25 px cell. For example, k = 14 gives row 1 and column 2, which is x + 72.5 and y +
        // 42.5.
        const int row = k / 12, column = k % 12;
        return ImVec2(x + column * 30.0f + 12.5f, y + row * 30.0f + 12.5f);
    }

    // A point on the "LED Brightness" track at fraction t of its width.
    ImVec2 brightness_track(float t) {
        const ImVec2 cell0 = palette_cell(0);
        // Works back from cell 0's centre to the palette's top-left corner. The track sits below
        // six 25 px rows with five 5 px gaps (175 px), the spacing and the label, and it spans 356
        // px from the palette's left edge. A t outside 0..1 points past an end of the track, which
        // the brightness test uses to reach 0.
        const float palette_top = cell0.y - 12.5f;
        float header = 0;
        h.gui.frame([&] { header = text_size(14.0f, "LED Brightness").y; });
        const float left = cell0.x - 12.5f;
        const float y = palette_top + 6 * 25.0f + 5 * 5.0f + 10.0f + 6.0f + 10.0f + 2.0f + header + 8.0f;
        return ImVec2(left + t * 356.0f, y);
    }

    // Keeps, in the order they were sent, only the transient LED commands from the variant stream;
    // `stores` below does the same for the save-to-box commands.
    std::vector<SetLedsTransientCommand> previews(const std::vector<DeviceCommand>& sent) {
        std::vector<SetLedsTransientCommand> out;
        for (const DeviceCommand& c : sent) {
            if (const auto* p = std::get_if<SetLedsTransientCommand>(&c)) out.push_back(*p);
        }
        return out;
    }
    std::vector<SaveButtonBoxConfigCommand> stores(const std::vector<DeviceCommand>& sent) {
        std::vector<SaveButtonBoxConfigCommand> out;
        for (const DeviceCommand& c : sent) {
            if (const auto* p = std::get_if<SaveButtonBoxConfigCommand>(&c)) out.push_back(*p);
        }
        return out;
    }
};

// Sixty seconds of clock time covers any automatic-apply interval, so an empty command stream and
// an unchanged file show that a page with no box neither previews nor applies.
TEST_F(ButtonBoxPage, OpeningThePageWithoutABoxSendsAndWritesNothing) {
    store("3-Race", colours(30, "#FF112233"));
    const std::string before = read_text_file(file("3-Race"));
    h.frames(10);
    h.clock.advance(std::chrono::seconds(60));
    h.frames(10);
    EXPECT_TRUE(h.sent.drain().empty());
    EXPECT_EQ(read_text_file(file("3-Race")), before);
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(h.dir.path() / "button_box")) {
        names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    // Listing the profiles creates the built-in slot's file; nothing else appears.
    EXPECT_EQ(names, (std::vector<std::string>{"255-Default.toml", "3-Race.toml"}));
}

TEST_F(ButtonBoxPage, ConnectedBoxWithItsStoredProfileIsLeftAlone) {
    h.app.app_settings.auto_apply = true;
    h.app.app_settings.auto_apply_interval = 1;
    std::vector<std::string> thirty = colours(30, "#FF112233");
    // The 30th colour differs from the rest, so trimming to 29 drops exactly the entry that would
    // have shown up as a change.
    thirty[29] = "#FFFFFFFF";
    store("3-Race", thirty);
    const std::string before = read_text_file(file("3-Race"));
    const std::vector<Rgb> shown = led_colors_from_profile(thirty, 100);
    connect(3, "3-Race", shown);

    h.frames(3);
    EXPECT_EQ(state().active_profile_name, "3-Race");
    EXPECT_EQ(state().button_box.colors.size(), 29u);  // trimmed for the 29 LEDs
    EXPECT_FALSE(button_box_has_unapplied_changes(state()));
    EXPECT_FALSE(state().auto_apply_deadline.has_value());

    // Only resends of what the LEDs already show, until the worker publishes them.
    for (const auto& p : previews(h.sent.drain())) EXPECT_EQ(p.colors, first_29(shown));
    // Once the worker reports the trimmed colours back, the page has nothing more to resend. The
    // ten seconds that follow would fire automatic apply if anything were armed.
    publish(first_29(shown));
    h.frames(2);
    h.clock.advance(std::chrono::seconds(10));
    h.frames(5);
    h.click(toolbar_button_centre("Apply Config", false));  // disabled: nothing to apply
    EXPECT_TRUE(h.sent.drain().empty());
    EXPECT_EQ(read_text_file(file("3-Race")), before);
}

TEST_F(ButtonBoxPage, ConnectedBoxWithAShortStoredProfileKeepsItsUnlitLeds) {
    // A stored list of three colours: the worker lights three LEDs and leaves the others black;
    // the editor shows the others in the default colour, but that is not sent on its own.
    const std::vector<std::string> three = {"#FF112233", "#FF445566", "#FF778899"};
    // With three stored colours the page pads to 29 entries for the editor but treats that padding
    // as already applied.
    connect_stored(3, "3-Short", three);
    const std::vector<Rgb> shown = led_colors_from_profile(three, 100);
    h.frames(5);
    EXPECT_EQ(state().active_profile_name, "3-Short");
    EXPECT_EQ(state().button_box.colors.size(), 29u);
    EXPECT_FALSE(button_box_has_unapplied_changes(state()));
    EXPECT_TRUE(h.sent.drain().empty()) << "connecting the box changes nothing it shows";

    // An edit of the user's sends the page's colours.
    colour_led(10, 0);
    const auto sent = previews(h.sent.drain());
    ASSERT_FALSE(sent.empty());
    // Cell 0 is red. The last preview carries the edited LED together with what the box already
    // showed on the others, so LED 0 keeps its stored colour rather than the editor's default.
    EXPECT_EQ(sent.back().colors[10], (Rgb{255, 0, 0}));
    EXPECT_EQ(sent.back().colors[0], shown[0]);
}

TEST_F(ButtonBoxPage, UnknownSlotShowsChangesArmsNothingAndApplyStoresSlot255) {
    h.app.app_settings.auto_apply = true;
    h.app.app_settings.auto_apply_interval = 1;
    h.frames(1);  // lists the profiles: "255-Default.toml" is created
    const std::string builtin_file = read_text_file(file("255-Default"));
    const std::vector<Rgb> shown =
        led_colors_from_profile(load_button_box_config(h.dir.path(), "255-Default").button_box.colors, 100);
    // Slot 7 has no stored file, so the page reports the unknown index on stdout and marks its
    // state dirty. Even so, automatic apply stays unarmed after 30 seconds, and only a click on
    // Apply sends to the box.
    connect(7, "255-Default", shown);

    ::testing::internal::CaptureStdout();
    h.frames(2);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "Identified Unknown Profile Index Some(7), forcing Dirty State.\n");
    EXPECT_EQ(state().active_profile_name, "255-Default");
    EXPECT_TRUE(button_box_has_unapplied_changes(state()));

    publish(first_29(shown));
    h.clock.advance(std::chrono::seconds(30));
    h.frames(5);
    EXPECT_TRUE(stores(h.sent.drain()).empty());
    EXPECT_FALSE(state().auto_apply_deadline.has_value());
    EXPECT_EQ(read_text_file(file("255-Default")), builtin_file);

    h.click(toolbar_button_centre("Apply Config", false));
    const auto stored = stores(h.sent.drain());
    ASSERT_EQ(stored.size(), 1u);
    // The name's "255-" prefix decides the slot, not the reported 7; the file written back then
    // holds 29 colours.
    EXPECT_EQ(stored[0].index, 255);
    EXPECT_EQ(stored[0].colors, first_29(shown));
    EXPECT_EQ(load_button_box_config(h.dir.path(), "255-Default").button_box.colors.size(), 29u);
    EXPECT_FALSE(button_box_has_unapplied_changes(state()));
}

TEST_F(ButtonBoxPage, PickingAnLedAndAPaletteColourPreviewsThatLedOnly) {
    std::vector<std::string> list = colours(29, "#FF112233");
    list[5] = "#FF00FF00";
    connect_stored(3, "3-Race", list, 50);
    const std::vector<Rgb> shown = led_colors_from_profile(list, 50);
    h.frames(2);
    h.sent.drain();

    // Selecting an LED loads its colour into the picker. The string "#FF00FF00" becomes {0, 255,
    // 0}: in every colour here the last six hex digits are red, green and blue.
    h.click(led(5));
    EXPECT_EQ(state().selected_led, 5u);
    EXPECT_EQ(state().picker_color, (Rgb{0, 255, 0}));
    EXPECT_EQ(state().button_box.colors, list);  // selecting rewrites nothing
    EXPECT_TRUE(h.sent.drain().empty());

    h.click(palette_cell(0));  // red
    EXPECT_EQ(state().picker_color, (Rgb{255, 0, 0}));
    EXPECT_EQ(state().button_box.colors[5], "#FFFF0000");
    EXPECT_EQ(state().button_box.colors[4], "#FF112233");
    const auto sent = previews(h.sent.drain());
    ASSERT_FALSE(sent.empty());
    std::vector<Rgb> expected = shown;
    // Brightness scales each channel and drops the fraction, so 255 at 50 % gives 127 (from
    // 127.5). Every preview carries all LEDs with only LED 5 changed.
    expected[5] = Rgb{127, 0, 0};  // brightness 50
    for (const auto& p : sent) EXPECT_EQ(p.colors, expected);
    EXPECT_TRUE(button_box_has_unapplied_changes(state()));
}

TEST_F(ButtonBoxPage, BrightnessSliderChangesOnlyTheBrightnessAndScalesThePreview) {
    connect_stored(3, "3-Race", colours(29, "#FFFF8000"));
    h.frames(2);
    h.sent.drain();
    // Dragging from 90 % to 50 % of the track sets brightness 50 and leaves the colour strings
    // alone. The preview scales 0xFF8000 to {127, 64, 0}, since 255·50/100 = 127.5 drops to 127
    // and 128·50/100 = 64.
    h.drag(brightness_track(0.9f), brightness_track(0.5f));
    EXPECT_EQ(state().button_box.led_brightness, 50u);
    EXPECT_EQ(state().button_box.colors, colours(29, "#FFFF8000"));
    const auto sent = previews(h.sent.drain());
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().colors, std::vector<Rgb>(29, Rgb{127, 64, 0}));
    // A drag that ends left of the track clamps the brightness at 0, which turns every LED black.
    h.drag(brightness_track(0.5f), brightness_track(-0.2f));
    EXPECT_EQ(state().button_box.led_brightness, 0u);
    EXPECT_EQ(previews(h.sent.drain()).back().colors, std::vector<Rgb>(29, Rgb{0, 0, 0}));
}

TEST_F(ButtonBoxPage, SetAllLedsWritesEveryLed) {
    connect_stored(3, "3-Race", colours(29, "#FF112233"));
    h.frames(2);
    // The flag is set directly rather than through its control; with it set, one palette click
    // (cell 4, green) rewrites all 29 entries.
    state().all_leds_selected = true;
    h.click(palette_cell(4));  // green
    EXPECT_EQ(state().button_box.colors, colours(29, "#FF00FF00"));
}

TEST_F(ButtonBoxPage, ApplyStoresIntoTheSlotOfTheProfileName) {
    store("4-Night", colours(29, "#FF000080"));
    connect_stored(3, "3-Race", colours(29, "#FF112233"));
    h.frames(2);
    colour_led(1, 0);
    h.sent.drain();

    // Apply sends one store to slot 3, taken from the "3-" of the name. It writes the file and
    // clears the unapplied state only after sending.
    h.click(toolbar_button_centre("Apply Config", false));
    auto stored = stores(h.sent.drain());
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].index, 3);
    EXPECT_EQ(stored[0].colors[1], (Rgb{255, 0, 0}));
    EXPECT_EQ(load_button_box_config(h.dir.path(), "3-Race").button_box.colors[1], "#FFFF0000");
    EXPECT_FALSE(button_box_has_unapplied_changes(state()));

    // A picked profile keeps the snapshot of the box: its own slot prefix decides the target.
    state().button_box = load_button_box_config(h.dir.path(), "4-Night").button_box;
    state().active_profile_name = "4-Night";
    state().edited_profile_name.reset();
    h.frames(1);
    h.click(toolbar_button_centre("Apply Config", false));
    stored = stores(h.sent.drain());
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].index, 4);
}

TEST_F(ButtonBoxPage, AutomaticApplyFiresAfterAnEditOnlyWhileConnected) {
    // The edit arms the deadline. Disconnecting before it passes means the store is never sent,
    // and the change stays unapplied.
    blue_led_2_with_auto_apply_after(2);
    ASSERT_TRUE(state().auto_apply_deadline.has_value());
    disconnect();
    h.clock.advance(std::chrono::seconds(5));
    h.frames(3);
    EXPECT_TRUE(stores(h.sent.drain()).empty());
    EXPECT_TRUE(button_box_has_unapplied_changes(state()));
}

TEST_F(ButtonBoxPage, AutomaticApplyStoresAfterTheInterval) {
    blue_led_2_with_auto_apply_after(2);
    h.sent.drain();
    // The interval is in seconds: nothing is stored at 1.5 s of the 2 s, and exactly one store
    // goes to slot 3 once 2.5 s have passed.
    h.clock.advance(std::chrono::milliseconds(1500));
    h.frames(1);
    EXPECT_TRUE(stores(h.sent.drain()).empty());
    h.clock.advance(std::chrono::seconds(1));
    h.frames(1);
    const auto stored = stores(h.sent.drain());
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].index, 3);
    EXPECT_EQ(stored[0].colors[2], (Rgb{0, 0, 255}));
}

TEST_F(ButtonBoxPage, ApplyThatCannotReachTheWorkerMarksNothingApplied) {
    connect_stored(3, "3-Race", colours(29, "#FF112233"));
    const std::string before = read_text_file(file("3-Race"));
    h.frames(2);
    colour_led(1, 0);
    // With the channel closed the send fails. The page then keeps the change unapplied and leaves
    // the file unwritten, so the disk never runs ahead of the box.
    h.sent.close();
    h.click(toolbar_button_centre("Apply Config", false));
    EXPECT_TRUE(button_box_has_unapplied_changes(state()));
    EXPECT_EQ(read_text_file(file("3-Race")), before);
}

TEST_F(ButtonBoxPage, SaveNumbersANewNameAfterTheHighestSlot) {
    store("1-Red", colours(29, "#FFFF0000"));
    store("2-Blue", colours(29, "#FF0000FF"));
    // With stored slots 1 and 2, a new label gets the next number after the highest, 3. The active
    // and edited names both become the numbered name.
    state() = load_button_box_config(h.dir.path(), "1-Red");
    state().active_profile_name = "1-Red";
    h.frames(1);
    state().edited_profile_name = "Race";  // typed into the name field
    h.click(profile_button_centre("Save"));
    EXPECT_TRUE(std::filesystem::exists(file("3-Race")));
    EXPECT_EQ(state().active_profile_name, "3-Race");
    EXPECT_EQ(state().edited_profile_name, "3-Race");

    // The same label under its own slot saves in place.
    state().edited_profile_name = "Race";
    h.click(profile_button_centre("Save"));
    EXPECT_EQ(state().active_profile_name, "3-Race");
    EXPECT_FALSE(std::filesystem::exists(file("4-Race")));
}

TEST_F(ButtonBoxPage, SaveUnderTheSameLabelKeepsTheSlotOfTheActiveProfile) {
    show_stored("3-Race", colours(29, "#FF112233"));
    // Taking the snapshot makes the loaded colours the applied baseline, so the one edit after it
    // is the whole difference.
    take_snapshot(state());
    state().button_box.colors[0] = "#FFFF0000";  // unapplied: "Save" is enabled
    h.frames(1);
    state().edited_profile_name = "Race";  // the field shows the label without its slot
    h.click(profile_button_centre("Save"));
    EXPECT_EQ(load_button_box_config(h.dir.path(), "3-Race").button_box.colors[0], "#FFFF0000");
    EXPECT_FALSE(std::filesystem::exists(file("4-Race")));
    EXPECT_EQ(state().active_profile_name, "3-Race");
    EXPECT_EQ(state().edited_profile_name, "3-Race");
}

TEST_F(ButtonBoxPage, FailedSaveKeepsTheNames) {
    store("1-Red", colours(29, "#FFFF0000"));
    // A directory where the profile file would go makes the write fail. The error goes to stderr,
    // and both names stay as they were.
    std::filesystem::create_directories(file("5-Night"));  // a directory where the file would go
    state() = load_button_box_config(h.dir.path(), "1-Red");
    state().active_profile_name = "1-Red";
    h.frames(1);
    state().edited_profile_name = "5-Night";
    ::testing::internal::CaptureStderr();
    h.click(profile_button_centre("Save"));
    const std::string err = ::testing::internal::GetCapturedStderr();
    // Checking `rfind(..., 0) == 0` tests only the prefix, so whatever error text follows the
    // prefix does not matter.
    EXPECT_EQ(err.rfind("Failed to save profile: ", 0), 0u) << err;
    EXPECT_EQ(state().active_profile_name, "1-Red");
    EXPECT_EQ(state().edited_profile_name, "5-Night");
}

TEST_F(ButtonBoxPage, DeleteReturnsToTheBuiltInSlot) {
    show_stored("2-Blue", colours(29, "#FF0000FF"));
    h.frames(1);
    // Deleting the shown profile switches to "255-Default". A second Delete on that profile leaves
    // its file in place.
    h.click(profile_button_centre("Delete"));
    EXPECT_FALSE(std::filesystem::exists(file("2-Blue")));
    EXPECT_EQ(state().active_profile_name, "255-Default");
    // The built-in slot's profile cannot be deleted.
    h.click(profile_button_centre("Delete"));
    EXPECT_TRUE(std::filesystem::exists(file("255-Default")));
}

TEST_F(ButtonBoxPage, DeletingTheProfileTheBoxReportsSendsNothingAndKeepsWhatTheBoxHolds) {
    h.app.app_settings.auto_apply = true;
    h.app.app_settings.auto_apply_interval = 1;
    const std::vector<std::string> blue = colours(29, "#FF0000FF");
    connect_stored(3, "3-Race", blue);
    h.frames(2);
    ASSERT_EQ(state().active_profile_name, "3-Race");
    EXPECT_TRUE(h.sent.drain().empty());

    // The box still reports slot 3 after its file is gone. Delete and the 30 seconds after it must
    // neither preview nor store, or the box would lose the blue it holds.
    h.click(profile_button_centre("Delete"));
    EXPECT_FALSE(std::filesystem::exists(file("3-Race")));
    h.frames(3);
    h.clock.advance(std::chrono::seconds(30));
    h.frames(3);
    EXPECT_TRUE(h.sent.drain().empty()) << "nothing reaches the box from Delete or the frames after it";

    // The page shows the built-in slot's profile; what it records of the box is still slot 3
    // holding blue, so it shows the difference as unapplied, without arming automatic apply.
    EXPECT_EQ(state().active_profile_name, "255-Default");
    std::vector<std::string> builtin = load_button_box_config(h.dir.path(), "255-Default").button_box.colors;
    builtin.resize(29);  // as the editor shows them on the 29 LEDs
    EXPECT_EQ(state().button_box.colors, builtin);
    ASSERT_TRUE(state().device_snapshot.has_value());
    EXPECT_EQ(state().device_snapshot->button_box.colors, blue);
    EXPECT_EQ(state().synced_device_profile, "3-Race");
    EXPECT_TRUE(button_box_has_unapplied_changes(state()));
    EXPECT_FALSE(state().auto_apply_deadline.has_value());
    // Only the built-in file remains, because Delete removed "3-Race" and created nothing else.
    EXPECT_EQ(stored_profile_names(h.dir.path(), DeviceKind::ButtonBox), std::vector<std::string>{"255-Default"});

    // From the user's next edit on, the page previews and applies as usual.
    colour_led(2, 0);
    EXPECT_FALSE(previews(h.sent.drain()).empty());
    EXPECT_TRUE(state().auto_apply_deadline.has_value());
}

TEST_F(ButtonBoxPage, TakeOverAtConnectionDropsEditsThatNeverReachedTheBox) {
    show_stored("2-Blue", colours(29, "#FF0000FF"));
    h.frames(1);
    state().selected_led = 3;
    // Edits made with no box connected are never sent, and the take-over at connection throws them
    // away.
    h.click(palette_cell(0));  // edited while no box is there
    ASSERT_EQ(state().button_box.colors[3], "#FFFF0000");
    EXPECT_TRUE(h.sent.drain().empty());

    const std::vector<Rgb> shown = led_colors_from_profile(colours(29, "#FF0000FF"), 100);
    connect(2, "2-Blue", shown);
    h.frames(2);
    EXPECT_EQ(state().synced_device_profile, "2-Blue");
    EXPECT_EQ(state().button_box.colors, colours(29, "#FF0000FF"));
    EXPECT_FALSE(button_box_has_unapplied_changes(state()));
    EXPECT_TRUE(h.sent.drain().empty());

    // Another profile reported after reconnecting replaces the page's.
    store("5-Gold", colours(29, "#FFFFD700"));
    disconnect();
    // Disconnecting forgets the synced device profile, so the next connection reporting slot 5
    // takes over "5-Gold" and replaces both names and the colours.
    h.frames(1);
    EXPECT_FALSE(state().synced_device_profile.has_value());
    connect(5, "5-Gold", led_colors_from_profile(colours(29, "#FFFFD700"), 100));
    h.frames(1);
    EXPECT_EQ(state().active_profile_name, "5-Gold");
    EXPECT_EQ(state().edited_profile_name, "5-Gold");
    EXPECT_EQ(state().button_box.colors[0], "#FFFFD700");
}

TEST_F(ButtonBoxPage, BoxWithoutASlotAnswerOnlyGetsTheUsersEdits) {
    {
        // The box reports only that it is connected, plus 30 black LEDs, with no slot or profile
        // name. The page pushes nothing on its own; one edit sends exactly one preview, with cell
        // 2 (yellow) on LED 0.
        auto s = h.shared->write();
        s->button_box_status.connected = true;
        s->button_box_status.led_colors = std::vector<Rgb>(30, Rgb{0, 0, 0});
    }
    h.frames(5);
    EXPECT_TRUE(h.sent.drain().empty());
    state().selected_led = 0;
    h.click(palette_cell(2));
    const auto sent = previews(h.sent.drain());
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].colors[0], (Rgb{255, 255, 0}));
}

TEST_F(ButtonBoxPage, ResetWhileDisconnectedSendsNothing) {
    show_stored("2-Blue", colours(29, "#FF0000FF"));
    h.frames(1);
    // The toolbar's Reset is disabled without a box; the page's Reset path is reached through a
    // connected box in the next test. Here nothing happens at all.
    h.click(toolbar_button_centre("Reset Config", false));
    EXPECT_EQ(state().button_box.colors, colours(29, "#FF0000FF"));
    EXPECT_TRUE(h.sent.drain().empty());
}

TEST_F(ButtonBoxPage, ResetOnABoxHoldingTheBuiltInColoursLeavesNoChanges) {
    // One frame creates and lists "255-Default" before its colours are read to play the box's
    // report.
    h.frames(1);
    const std::vector<Rgb> shown =
        led_colors_from_profile(load_button_box_config(h.dir.path(), "255-Default").button_box.colors, 100);
    connect(255, "255-Default", shown);
    h.frames(2);
    colour_led(4, 70);  // a dark grey no built-in LED has
    ASSERT_TRUE(button_box_has_unapplied_changes(state()));
    h.sent.drain();
    h.click(toolbar_button_centre("Reset Config", false));
    EXPECT_FALSE(button_box_has_unapplied_changes(state()));
    const auto sent = previews(h.sent.drain());
    ASSERT_FALSE(sent.empty());  // the edited colours until Reset, then the built-in ones
    // Reset goes back to what the box holds, so the last preview equals the built-in colours and
    // nothing is left unapplied.
    EXPECT_EQ(sent.back().colors, shown);
}

// A blank profile name (the button box page's name before any box reported one, a pedal profile
// stored as ".toml") offers no profile action on any device page.
TEST(DevicePages, BlankNameOffersNoProfileAction) {
    // Each device page is paired with the directory name its profiles are stored under.
    struct Case {
        Page page;
        const char* kind_dir;
    };
    for (const Case& c :
         {Case{Page::Pedals, "pedals"}, Case{Page::Handbrake, "handbrake"}, Case{Page::ButtonBox, "button_box"}}) {
        SCOPED_TRACE(c.kind_dir);
        // A fresh harness for each page keeps one case's files from affecting the next.
        AppHarness h(c.page);
        h.app.button_box_state = load_button_box_config(h.dir.path(), DEFAULT_PROFILE_NAME);
        // The blank name comes from loading under DEFAULT_PROFILE_NAME; the pedal and handbrake
        // names are blanked by hand.
        ASSERT_EQ(h.app.button_box_state.active_profile_name, "");
        h.app.pedals_config.active_profile_name = "";
        h.app.handbrake_config.active_profile_name = "";
        // A file with a blank name (stored as ".toml") holding "kept"; none of the three buttons
        // may delete, overwrite or rename it.
        write_text_file(h.dir.file(c.kind_dir, ""), "kept");
        const auto files = [&] {
            std::vector<std::string> names;
            for (const auto& e : std::filesystem::directory_iterator(h.dir.path() / c.kind_dir)) {
                names.push_back(e.path().filename().string());
            }
            std::sort(names.begin(), names.end());
            return names;
        };
        // One frame lays out the profile buttons before their centres are clicked; the file list
        // is taken after that frame, so anything the page creates on opening counts as already
        // there.
        h.frames(1);
        const std::vector<std::string> before = files();
        for (const char* button : {"Delete", "Save", "Revert"}) h.click(profile_button_centre(button));
        EXPECT_EQ(files(), before);
        EXPECT_EQ(read_text_file(h.dir.file(c.kind_dir, "")), "kept");
        // Reads the active name of whichever page is under test, which must still be blank after
        // the clicks.
        const auto& names = c.page == Page::Pedals      ? h.app.pedals_config.active_profile_name
                            : c.page == Page::Handbrake ? h.app.handbrake_config.active_profile_name
                                                        : h.app.button_box_state.active_profile_name;
        EXPECT_EQ(names, "");
    }
}

TEST(ButtonBoxRules, TargetSlot) {
    // A leading "N-" number wins over the reported slot. With no number prefix, "Race-2" gives no
    // slot, while names without a dash, such as "Race" and "Default Profile", fall back to the
    // slot the box reports, unless it is 0, 255 or absent.
    EXPECT_EQ(button_box_target_slot("255-Default", 3), 255);
    EXPECT_EQ(button_box_target_slot("7-Race", std::nullopt), 7);
    EXPECT_EQ(button_box_target_slot("Race-2", 4), std::nullopt);
    EXPECT_EQ(button_box_target_slot("Race", 4), 4);
    EXPECT_EQ(button_box_target_slot("Race", 0), std::nullopt);
    EXPECT_EQ(button_box_target_slot("Race", 255), std::nullopt);
    EXPECT_EQ(button_box_target_slot("Race", std::nullopt), std::nullopt);
    EXPECT_EQ(button_box_target_slot("Default Profile", 9), 9);
}

}  // namespace
}  // namespace quarven::testing
