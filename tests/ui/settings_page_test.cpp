// The settings page: its rows change the settings in memory and the page rewrites
// "Settings.toml" in the same frame; a failed write is printed and the change stays in force.

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/configurator_app.hpp"
#include "app/theme.hpp"
#include "headless_gui.hpp"
#include "pages/settings_page.hpp"
#include "pages/settings_rows.hpp"
#include "settings_test_support.hpp"
#include "special_files.hpp"
#include "temp_dir.hpp"

namespace fs = std::filesystem;

namespace quarven::testing {
namespace {

// Writes the text byte for byte, replacing any earlier content; one test uses it to put a plain
// file where the configuration directory should be.
void write_file(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Lists the names of the directory's direct entries in iteration order, which is unspecified; the
// tests only compare against empty or one-name lists or count the names, so the order never
// matters.
std::vector<std::string> entries(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    return names;
}

// The settings page as the application draws it: the visuals for the theme set before the
// central panel, then the page filling the panel.
struct PageFixture {
    HeadlessGui gui;
    SettingsConfig settings;
    // Must be set before the first frame, because each frame passes it to draw_settings_page as
    // the directory that holds Settings.toml.
    fs::path config_dir;

    // Captures this, so a copied or moved fixture would still draw the original's settings; each
    // test keeps its fixture in place.
    std::function<void()> draw = [this] {
        // The visuals follow settings.theme as it stands before the page is drawn, so a theme
        // chosen during a frame shows only from the next frame on.
        apply_theme_visuals(gui.context(), settings.theme);
        ImGui::SetNextWindowPos(ImVec2(130, 0));
        ImGui::SetNextWindowSize(ImVec2(1250, 780));
        // Zero padding applies to the window begun next; it is popped straight after Begin so the
        // page's own widgets see the normal style.
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
        ImGui::Begin("central", nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings);
        ImGui::PopStyleVar();
        // May change settings and rewrite Settings.toml under config_dir within this same frame.
        draw_settings_page(settings, config_dir);
        ImGui::End();
    };

    void run(int frames) {
        for (int i = 0; i < frames; ++i) gui.frame(draw);
    }

    // Both positions are read from the windows of the last frame, so at least one frame must have
    // drawn the page first.
    static ImVec2 light_button() { return light_button_centre(); }
    // A from_right of 0 means the switch is the rightmost control of the automatic apply card.
    static ImVec2 auto_apply_switch() { return card_control_centre("##auto_apply_card", 0.0f, SWITCH_WIDTH); }
};

// Whether the last frame painted anything in this colour.
bool frame_uses_colour(ImU32 colour) {
    // GetDrawData is null until a frame has been rendered; the loop condition covers that case.
    const ImDrawData* data = ImGui::GetDrawData();
    for (int i = 0; data != nullptr && i < data->CmdListsCount; ++i) {
        for (const ImDrawVert& v : data->CmdLists[i]->VtxBuffer) {
            // Compares packed colours with alpha included, so a faded version of the colour does
            // not count.
            if (v.col == colour) return true;
        }
    }
    return false;
}

TEST(SettingsPage, ChoosingLightRewritesTheFileWholeAndTheNextFrameIsLight) {
    TempDir dir;
    PageFixture f;
    f.config_dir = dir.path();
    // The comment line and the unknown key "extra" are not kept by the rewrite below, which writes
    // the file from the settings in memory alone, in a fixed key order.
    write_file(dir.path() / "Settings.toml",
               "# written by hand\nlanguage = \"English\"\nextra = 1\ntheme = \"Dark\"\nauto_apply = false\n"
               "auto_apply_interval = 5\n");
    f.run(2);
    EXPECT_TRUE(visuals_dark());

    f.gui.click(f.light_button(), f.draw);
    EXPECT_EQ(f.settings.theme, Theme::Light);
    EXPECT_EQ(read_file(dir.path() / "Settings.toml"),
              "language = \"English\"\ntheme = \"Light\"\nauto_apply = false\nauto_apply_interval = 5\n");
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"Settings.toml"});  // no temporary file left

    // The click frame applied the old visuals before the page changed the theme; this frame
    // applies the light ones.
    f.run(1);
    EXPECT_FALSE(visuals_dark());
    const ImVec4 panel = ImGui::GetStyle().Colors[ImGuiCol_WindowBg];
    EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(panel), rgb_hex(0xFFFFFF));
    // The page is painted in the light colours only: descriptions, card fill and outlines.
    EXPECT_TRUE(frame_uses_colour(theme_colors(false).weak_text));
    EXPECT_TRUE(frame_uses_colour(theme_colors(false).outline));
    EXPECT_FALSE(frame_uses_colour(theme_colors(true).weak_text));
    EXPECT_FALSE(frame_uses_colour(theme_colors(true).background));
}

TEST(SettingsPage, DrawingWithoutAChangeWritesNothing) {
    TempDir dir;
    PageFixture f;
    f.config_dir = dir.path();
    // These values differ from the defaults, yet no frame without a change creates the file.
    f.settings.language = "Klingon";
    f.settings.auto_apply_interval = 7;
    f.run(5);
    f.gui.click(ImVec2(f.light_button().x, f.light_button().y + 200), f.draw);  // empty space below the cards
    EXPECT_TRUE(entries(dir.path()).empty());
    EXPECT_EQ(f.settings.language, "Klingon");
    EXPECT_EQ(f.settings.auto_apply_interval, 7u);
}

TEST(SettingsPage, EachChangeRewritesTheFileWithTheKeptUnknownValues) {
    TempDir dir;
    PageFixture f;
    f.config_dir = dir.path();
    // Neither value is among the row's choices, and the saved file carries them as they stand.
    f.settings.language = "Klingon";
    f.settings.auto_apply_interval = 7;
    f.run(1);
    f.gui.click(f.auto_apply_switch(), f.draw);
    EXPECT_EQ(read_file(dir.path() / "Settings.toml"),
              "language = \"Klingon\"\ntheme = \"Dark\"\nauto_apply = true\nauto_apply_interval = 7\n");

    // Frames without a change do not write again.
    fs::remove(dir.path() / "Settings.toml");
    f.run(3);
    EXPECT_FALSE(fs::exists(dir.path() / "Settings.toml"));
}

TEST(SettingsPage, MissingConfigDirectoryIsCreatedWithItsParents) {
    TempDir dir;
    PageFixture f;
    // Three levels are missing, and the save creates every one of them before writing.
    f.config_dir = dir.path() / "a" / "b" / "drovanix-quarven";
    f.run(1);
    f.gui.click(f.light_button(), f.draw);
    EXPECT_EQ(read_file(f.config_dir / "Settings.toml"),
              "language = \"English\"\ntheme = \"Light\"\nauto_apply = false\nauto_apply_interval = 5\n");
}

TEST(SettingsPage, FailedWritePrintsTheReasonAndKeepsTheSettingForTheRun) {
    TempDir dir;
    PageFixture f;
    f.config_dir = dir.path() / "drovanix-quarven";
    // A plain file at the directory's path makes creating the directory fail, and the reason
    // printed is the system's text for that error.
    write_file(f.config_dir, "a file where the directory should be");
    f.run(1);

    ::testing::internal::CaptureStderr();
    f.gui.click(f.light_button(), f.draw);
    // The capture also spans the next frame, which prints no second message and applies the light
    // visuals.
    f.run(1);
    const std::string printed = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(printed, "Failed to save settings: Not a directory\n");
    EXPECT_EQ(f.settings.theme, Theme::Light);
    EXPECT_FALSE(visuals_dark());
    // The file in the way is left untouched.
    EXPECT_EQ(read_file(f.config_dir), "a file where the directory should be");

    // Once the directory can be written, the next change saves everything in force.
    fs::remove(f.config_dir);
    ::testing::internal::CaptureStderr();
    // With the blocking file gone, the next change saves both the theme from the failed save and
    // the new switch state, because the theme was never rolled back.
    f.gui.click(f.auto_apply_switch(), f.draw);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(read_file(f.config_dir / "Settings.toml"),
              "language = \"English\"\ntheme = \"Light\"\nauto_apply = true\nauto_apply_interval = 5\n");
}

// Settings.toml that is, after its links, a device or a FIFO (linking it to /dev/null discards
// the writes): the save is refused with the reason and the target stays as it was. Reading it at
// start-up gives the defaults, without waiting on it.
struct NotARegularSettingsFile {
    const char* name;
    SpecialFile kind;
    // When through_link is true, Settings.toml is a symlink to a special file named "null" beside
    // the configuration directory; otherwise the special file is Settings.toml itself.
    bool through_link;
};

class SettingsPageOverNotARegularFile : public ::testing::TestWithParam<NotARegularSettingsFile> {};

TEST_P(SettingsPageOverNotARegularFile, TheSaveIsRefusedWithTheReasonAndTheTargetStays) {
    TempDir dir;
    PageFixture f;
    f.config_dir = dir.path() / "config";
    fs::create_directories(f.config_dir);
    const fs::path file = f.config_dir / "Settings.toml";
    const fs::path target = GetParam().through_link ? dir.path() / "null" : file;
    // Only making a character device may fail here, since the skip message says it needs root; a
    // FIFO that cannot be made fails the test instead.
    if (!make_special_file(target, GetParam().kind)) {
        ASSERT_EQ(GetParam().kind, SpecialFile::CharDevice) << "mkfifo failed";
        GTEST_SKIP() << "no device can be made here (needs root)";
    }
    // The link is made after its target, so it never dangles.
    if (GetParam().through_link) fs::create_symlink(target, file);
    // Whatever identity_of reports must be the same after the save, showing the target was neither
    // replaced nor recreated.
    const auto before = identity_of(target);
    // For a FIFO this also shows the load returns even though no writer holds the other end.
    EXPECT_EQ(load_settings_file(f.config_dir), SettingsConfig{});
    f.run(1);

    ::testing::internal::CaptureStderr();
    f.gui.click(f.light_button(), f.draw);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Failed to save settings: Not a regular file\n");
    EXPECT_EQ(f.settings.theme, Theme::Light);
    EXPECT_EQ(identity_of(target), before);
    // Only the name that was there remains: no temporary file is left, and the link or special
    // file was not replaced by a regular one.
    EXPECT_EQ(entries(f.config_dir), std::vector<std::string>{"Settings.toml"});
    // The temporary directory holds "config", plus "null" when the file is linked.
    EXPECT_EQ(entries(dir.path()).size(), GetParam().through_link ? 2u : 1u);
}

// Each case's name field becomes the suffix of its test name, such as Device.
INSTANTIATE_TEST_SUITE_P(Targets, SettingsPageOverNotARegularFile,
                         ::testing::Values(NotARegularSettingsFile{"Device", SpecialFile::CharDevice, false},
                                           NotARegularSettingsFile{"LinkedToADevice", SpecialFile::CharDevice, true},
                                           NotARegularSettingsFile{"Fifo", SpecialFile::Fifo, false},
                                           NotARegularSettingsFile{"LinkedToAFifo", SpecialFile::Fifo, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsPage, IntervalBeyondATomlIntegerFailsToSaveButStaysInForce) {
    TempDir dir;
    PageFixture f;
    f.config_dir = dir.path();
    // 2^63 is one above the largest integer TOML can hold (a signed 64-bit value), so writing it
    // out fails while the unsigned field still holds it.
    f.settings.auto_apply_interval = 9223372036854775808u;
    f.run(1);

    ::testing::internal::CaptureStderr();
    f.gui.click(f.auto_apply_switch(), f.draw);
    const std::string printed = ::testing::internal::GetCapturedStderr();

    // rfind at position 0 tests for the prefix only; the reason after it is not fixed here.
    EXPECT_EQ(printed.rfind("Failed to save settings: ", 0), 0u) << printed;
    // The message has exactly one newline, as its last character, so it is a single line.
    EXPECT_EQ(printed.find('\n'), printed.size() - 1) << printed;
    EXPECT_TRUE(f.settings.auto_apply);
    EXPECT_EQ(f.settings.auto_apply_interval, 9223372036854775808u);
    // Nothing is written, not even a partial or temporary file.
    EXPECT_TRUE(entries(dir.path()).empty());
}

}  // namespace
}  // namespace quarven::testing
