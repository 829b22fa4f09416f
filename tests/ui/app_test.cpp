// The application object: its construction from the configuration directory, the intake of
// device results in the frame update, and the side menu.

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/calibration_open.hpp"
#include "app/configurator_app.hpp"
#include "app/theme.hpp"
#include "config/profile_loading.hpp"
#include "shell_test_support.hpp"

namespace fs = std::filesystem;

namespace quarven::testing {
namespace {

// Lists every file and directory below dir, recursively, as paths relative to it; an empty list
// means construction wrote nothing.
std::vector<std::string> entries(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        names.push_back(e.path().lexically_relative(dir).string());
    return names;
}

// A settings file with every field set and the Light theme, for tests that need a complete, valid
// file.
constexpr const char* FULL_LIGHT_SETTINGS =
    "language = \"English\"\ntheme = \"Light\"\nauto_apply = true\nauto_apply_interval = 10\n";

// With no configuration directory, construction must create it and leave it empty, keep the
// default settings and the Dark theme, and load the configurations of the profile named Default
// Profile.
TEST(AppConstruction, FirstRunCreatesTheDirectoryWritesNothingAndStartsDark) {
    TempConfigHome home;
    ShellHarness shell;
    ConfiguratorApp& app = shell.app;

    EXPECT_EQ(app.config_dir, home.config_dir());
    EXPECT_EQ(app.profiles_dir, home.config_dir() / "profiles");
    ASSERT_TRUE(fs::is_directory(home.config_dir()));
    EXPECT_TRUE(entries(home.config_dir()).empty()) << "construction must not write files";

    EXPECT_EQ(app.app_settings, SettingsConfig{});
    EXPECT_TRUE(visuals_dark());
    // The comparison is with what the loaders return for the fresh profiles directory, so it holds
    // whatever those defaults are.
    EXPECT_EQ(app.pedals_config, load_pedals_config(app.profiles_dir, "Default Profile"));
    // Only the channel is compared here; the profile name and the absent device snapshot are
    // checked on the next lines.
    EXPECT_EQ(app.handbrake_config.handbrake, load_handbrake_config(app.profiles_dir, "Default Profile").handbrake);
    EXPECT_EQ(app.handbrake_config.active_profile_name, "Default Profile");
    EXPECT_FALSE(app.handbrake_config.device_snapshot.has_value());
    EXPECT_EQ(app.button_box_state, load_button_box_config(app.profiles_dir, "Default Profile"));
    EXPECT_EQ(app.current_page, Page::Home);
    EXPECT_FALSE(app.show_calibration);
    EXPECT_EQ(app.calibration_device, 0);
    EXPECT_EQ(app.calibration_progress, CalibrationProgress{});
    EXPECT_TRUE(app.command_sender.valid());
    EXPECT_NE(app.shared_state, nullptr);
}

// The theme is applied during construction, so the style's window background is already white
// before any frame has run.
TEST(AppConstruction, ACompleteSettingsFileIsUsedAndTheFirstFrameIsLight) {
    TempConfigHome home;
    fs::create_directories(home.config_dir());
    write_text(home.config_dir() / "Settings.toml", FULL_LIGHT_SETTINGS);
    ShellHarness shell;

    EXPECT_EQ(shell.app.app_settings.theme, Theme::Light);
    EXPECT_TRUE(shell.app.app_settings.auto_apply);
    EXPECT_EQ(shell.app.app_settings.auto_apply_interval, 10u);
    EXPECT_FALSE(visuals_dark()) << "the visuals are set before the first frame";
    EXPECT_EQ(ImGui::ColorConvertFloat4ToU32(ImGui::GetStyle().Colors[ImGuiCol_WindowBg]), rgb_hex(0xFFFFFF));
}

// One case of a broken settings file: the name of the test instance and the text written to
// Settings.toml.
struct BrokenSettings {
    const char* name;
    std::optional<std::string> text;  // absent: "Settings.toml" is a directory
};

// Reads in binary mode, with no newline translation, so the comparison with the written text is
// byte for byte.
std::string read_whole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A table header a hundred thousand tables deep after a UTF-8 byte-order mark (200 kB).
std::string deep_header_after_bom() {
    // Builds "a" followed by 100000 copies of ".a", 200001 characters; each dot opens one more
    // nested table in the header.
    std::string path = "a";
    for (int i = 0; i < 100000; ++i) path += ".a";
    return "\xEF\xBB\xBF[" + path + "]\n";
}

class AppConstructionBrokenSettings : public ::testing::TestWithParam<BrokenSettings> {};

// Every broken file must leave the default settings and the Dark theme, print nothing, and after a
// frame the directory must still hold only the unchanged file.
TEST_P(AppConstructionBrokenSettings, FallBackToTheDefaultsSilently) {
    TempConfigHome home;
    fs::create_directories(home.config_dir());
    const fs::path file = home.config_dir() / "Settings.toml";
    if (!GetParam().text) {
        // The directory case: Settings.toml exists but cannot be read as a file.
        fs::create_directory(file);
    } else {
        write_text(file, *GetParam().text);
    }
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    // Output is captured around construction only, where the settings file is read.
    ShellHarness shell;
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

    EXPECT_EQ(shell.app.app_settings, SettingsConfig{});
    EXPECT_TRUE(visuals_dark());
    // One frame runs so that anything the update would write has had its chance before the
    // directory is checked.
    shell.frame();
    // Skipped for the directory case, which has no text to compare.
    if (GetParam().text) {
        EXPECT_EQ(entries(home.config_dir()), std::vector<std::string>{"Settings.toml"});
        EXPECT_TRUE(read_whole(file) == *GetParam().text) << "the file must be left as it was";
    }
}

// OnlyTheTheme shows that a file lacking fields is not merged with the defaults: even its theme is
// dropped; NotUtf8 and WrongType are complete files apart from their one fault.
INSTANTIATE_TEST_SUITE_P(Cases, AppConstructionBrokenSettings,
                         ::testing::Values(BrokenSettings{"OnlyTheTheme", "theme = \"Light\"\n"},
                                           BrokenSettings{"NotToml", "theme = = Light\n[[[\n"},
                                           BrokenSettings{
                                               "NotUtf8",
                                               "language = \"\xff\xfe\"\ntheme = \"Light\"\nauto_apply = false\n"
                                               "auto_apply_interval = 5\n"},
                                           BrokenSettings{"WrongType",
                                                          "language = \"English\"\ntheme = \"Light\"\nauto_apply = 1\n"
                                                          "auto_apply_interval = 5\n"},
                                           BrokenSettings{"NestedTooDeepAfterAByteOrderMark", deep_header_after_bom()},
                                           BrokenSettings{"ADirectory", std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

// resize_file extends the file to 2^40 = 1099511627776 bytes; construction must still finish, with
// the default settings.
TEST(AppConstruction, AHugeSettingsFileIsNotReadIntoMemory) {
    TempConfigHome home;
    fs::create_directories(home.config_dir());
    const fs::path file = home.config_dir() / "Settings.toml";
    write_text(file, "theme = \"Light\"\n");
    fs::resize_file(file, std::uintmax_t{1} << 40);  // sparse: a terabyte on paper
    ShellHarness shell;
    EXPECT_EQ(shell.app.app_settings, SettingsConfig{});
}

// A regular file where the configuration directory should be: construction must keep it as a file
// and fall back to the default settings.
TEST(AppConstruction, AFileInPlaceOfTheDirectoryIsLeftAlone) {
    TempConfigHome home;
    write_text(home.config_dir(), FULL_LIGHT_SETTINGS);
    ShellHarness shell;
    EXPECT_TRUE(fs::is_regular_file(home.config_dir()));
    EXPECT_EQ(shell.app.app_settings, SettingsConfig{});
}

// ---- Intake of device results -------------------------------------------------------------

PedalChannelConfig channel(std::uint32_t base) {
    // Gives each field its own value from base, e.g. base 10 yields top_dz 10, bottom_dz 11,
    // filter_level 12 and a curve whose second point is 10, so the three pedals differ and a
    // mix-up between them would show.
    PedalChannelConfig c;
    c.top_dz = base;
    c.bottom_dz = base + 1;
    c.filter_level = base + 2;
    c.output_curve = {0, base, 40, 60, 80, 100};
    return c;
}

// A report and profile name left by the worker are taken in by the next frame: the channels are
// replaced, the name becomes active, the typed name is cleared, the auto-apply deadline is kept,
// and a snapshot of the device's values is stored.
TEST(FrameUpdate, TakesInAPendingPedalSetConfigurationWithItsProfileName) {
    TempConfigHome home;
    ShellHarness shell;
    ConfiguratorApp& app = shell.app;
    app.pedals_config.edited_profile_name = "typed";
    // display_points is graph state that must go when the channel is replaced whole.
    app.pedals_config.throttle.display_points = std::vector<Point2>{{0, 0}, {100, 100}};  // an animation
    const auto deadline = Clock::now() + std::chrono::seconds(3);
    // A deadline three seconds ahead must survive the intake unchanged.
    app.pedals_config.auto_apply_deadline = deadline;
    PedalsConfigReport report{channel(1), channel(10), channel(20)};
    report.brake.max_force = 80;
    {
        // The write access ends with this block, before the frame reads the shared state.
        auto state = shell.state()->write();
        state->pedals_status.pending_report.set(report);
        state->pedals_status.pending_profile_name = "Race";
    }
    const Frame frame = shell.frame();
    // The intake asks for another frame so the new values get drawn.
    EXPECT_TRUE(frame.repaint_requested());

    EXPECT_EQ(app.pedals_config.throttle, report.throttle) << "replaced whole, graph state included";
    EXPECT_EQ(app.pedals_config.brake, report.brake);
    EXPECT_EQ(app.pedals_config.clutch, report.clutch);
    EXPECT_EQ(app.pedals_config.active_profile_name, "Race");
    EXPECT_FALSE(app.pedals_config.edited_profile_name.has_value());
    EXPECT_EQ(app.pedals_config.auto_apply_deadline, deadline);
    ASSERT_TRUE(app.pedals_config.device_snapshot.has_value());
    EXPECT_TRUE(same_stored_channels(*app.pedals_config.device_snapshot, app.pedals_config));
    // The stored snapshot carries no snapshot of its own, so snapshots never nest.
    EXPECT_FALSE(app.pedals_config.device_snapshot->device_snapshot.has_value());

    const auto state = shell.state()->read();
    // Both pending fields are consumed, so the next frame takes nothing in again.
    EXPECT_FALSE(state->pedals_status.pending_report.has_value());
    EXPECT_FALSE(state->pedals_status.pending_profile_name.has_value());
}

// A handbrake channel and its name are taken in together, while a pedals profile name with no
// pedals report stays pending and the pedals configuration is left as it was.
TEST(FrameUpdate, TakesInAPendingHandbrakeChannelAndLeavesALoneNameWaiting) {
    TempConfigHome home;
    ShellHarness shell;
    ConfiguratorApp& app = shell.app;
    const PedalsConfig pedals_before = app.pedals_config;
    HandBrakeChannelConfig hb;
    hb.max_force = 42;
    hb.bottom_dz = 3;
    hb.button_trigger = 9;
    hb.output_curve = {0, 10, 20, 30, 40, 50};
    {
        auto state = shell.state()->write();
        state->handbrake_status.pending_config = hb;
        state->handbrake_status.pending_profile_name = "Drift";
        state->pedals_status.pending_profile_name = "Orphan";  // no report with it
    }
    shell.frame();

    EXPECT_EQ(app.handbrake_config.handbrake, hb);
    EXPECT_EQ(app.handbrake_config.active_profile_name, "Drift");
    ASSERT_TRUE(app.handbrake_config.device_snapshot.has_value());
    EXPECT_EQ(app.handbrake_config.device_snapshot->handbrake, hb);
    EXPECT_EQ(app.pedals_config, pedals_before);
    const auto state = shell.state()->read();
    EXPECT_FALSE(state->handbrake_status.pending_config.has_value());
    EXPECT_EQ(state->pedals_status.pending_profile_name, "Orphan");
}

// ---- Side menu ----------------------------------------------------------------------------

ImVec2 entry_centre(std::size_t index) {
    // Centre of entry `index`: half the menu width across, and entries_top plus (index + 0.5)
    // entry heights down; entry 2 lies 2.5 heights below entries_top.
    const SideMenuGeometry g = side_menu_geometry();
    return ImVec2(SIDE_MENU_WIDTH * 0.5f, g.entries_top + SIDE_MENU_ENTRY_HEIGHT * (static_cast<float>(index) + 0.5f));
}

// The bounding box of the side menu's vertices in colour c, from the last frame.
ImRect painted(ImU32 c) {
    // Starts inverted, Min at FLT_MAX and Max at -FLT_MAX, so with no matching vertex or no menu
    // window the box stays inverted and IsInverted() is true.
    ImRect box(ImVec2(FLT_MAX, FLT_MAX), ImVec2(-FLT_MAX, -FLT_MAX));
    ImGuiWindow* menu = ImGui::FindWindowByName(SIDE_MENU_WINDOW);
    if (menu == nullptr) return box;
    for (const ImDrawVert& v : menu->DrawList->VtxBuffer) {
        // Exact colour match, alpha included, so a vertex of another shade is not counted.
        if (v.col == c) box.Add(v.pos);
    }
    return box;
}

TEST(SideMenu, EveryEntrySwitchesToItsPage) {
    TempConfigHome home;
    ShellHarness shell;
    shell.frame();
    // In an order that visits every page from another one.
    for (const std::size_t i : {3u, 1u, 4u, 2u, 0u}) {
        shell.click(entry_centre(i));
        EXPECT_EQ(shell.app.current_page, SIDE_MENU_ENTRIES[i].page) << SIDE_MENU_ENTRIES[i].label;
    }
}

struct SelectionLook {
    Theme theme;
    ImU32 fill;
};

class SideMenuSelection : public ::testing::TestWithParam<SelectionLook> {};

TEST_P(SideMenuSelection, TheSelectedEntryIsFilledAndMarkedFromTheNextFrame) {
    TempConfigHome home;
    ShellHarness shell;
    shell.app.app_settings.theme = GetParam().theme;
    shell.frame();
    // The first frame applies the new theme to the central panel only.
    shell.frame();  // the side menu follows the theme one frame later

    const ImVec2 settings = entry_centre(4);
    shell.gui().mouse_move(ImVec2(settings.x, settings.y));
    shell.frame();
    shell.gui().mouse_down();
    shell.frame();
    shell.gui().mouse_up();
    // In the frame that handles the click the fill is still drawn on Home, the entry at the top.
    shell.frame();  // the click arrives: the page changes, Home is still drawn selected
    EXPECT_EQ(shell.app.current_page, Page::Settings);
    const float home_top = side_menu_geometry().entries_top;
    EXPECT_FLOAT_EQ(painted(GetParam().fill).Min.y, home_top);

    // Moving the pointer away removes any hover fill, so the only fill left in this colour is the
    // selection's.
    shell.gui().mouse_move(ImVec2(1000, 10));
    shell.frame();
    const ImRect fill = painted(GetParam().fill);
    // Settings is entry 4, four entry heights below the top of Home.
    const float top = home_top + 4 * SIDE_MENU_ENTRY_HEIGHT;
    EXPECT_FLOAT_EQ(fill.Min.y, top);
    EXPECT_FLOAT_EQ(fill.Max.y, top + SIDE_MENU_ENTRY_HEIGHT);
    EXPECT_FLOAT_EQ(fill.Min.x, 0.0f);
    EXPECT_FLOAT_EQ(fill.Max.x, SIDE_MENU_WIDTH);
    // Unselected labels in #969696 (dark) or #646464 (light); the version label in #646464
    // in both, 10 px above the bottom.
    const ImRect version = painted(rgb_hex(0x646464));
    // Within 3 px of 770, which is 10 px above the 780 px display height.
    EXPECT_NEAR(version.Max.y, 780.0f - 10.0f, 3.0f);
    const ImRect labels = painted(rgb_hex(GetParam().theme == Theme::Dark ? 0x969696 : 0x646464));
    EXPECT_LT(labels.Min.y, top) << "the labels above the selected entry";
    // The 5 px accent bar runs along the right edge of the selected entry, over its full height.
    const ImRect bar = painted(rgb_hex(0x25A995));
    EXPECT_FLOAT_EQ(bar.Min.x, SIDE_MENU_WIDTH - 5.0f);
    EXPECT_FLOAT_EQ(bar.Min.y, top);
    EXPECT_FLOAT_EQ(bar.Max.y, top + SIDE_MENU_ENTRY_HEIGHT);
}

INSTANTIATE_TEST_SUITE_P(BothThemes, SideMenuSelection,
                         ::testing::Values(SelectionLook{Theme::Dark, IM_COL32(255, 255, 255, 30)},
                                           SelectionLook{Theme::Light, IM_COL32(0, 0, 0, 30)}),
                         [](const auto& info) { return info.param.theme == Theme::Dark ? "Dark" : "Light"; });

class SideMenuEdge : public ::testing::TestWithParam<Theme> {};

// The separator along the panel's right edge covers exactly its last pixel column, at full
// strength, from top to bottom (a stroked line would straddle two columns at half strength).
TEST_P(SideMenuEdge, LineFillsTheLastColumn) {
    TempConfigHome home;
    ShellHarness shell;
    shell.app.app_settings.theme = GetParam();
    shell.frame();
    shell.frame();  // the side menu follows the theme one frame later
    // #3C3C3C in dark and #BEBEBE in light; Min.x and Max.x one pixel apart show a filled column
    // rather than a stroke.
    const ImRect line = painted(rgb_hex(GetParam() == Theme::Dark ? 0x3C3C3C : 0xBEBEBE));
    EXPECT_FLOAT_EQ(line.Min.x, SIDE_MENU_WIDTH - 1.0f);
    EXPECT_FLOAT_EQ(line.Max.x, SIDE_MENU_WIDTH);
    EXPECT_FLOAT_EQ(line.Min.y, 0.0f);
    EXPECT_FLOAT_EQ(line.Max.y, 780.0f);
}

INSTANTIATE_TEST_SUITE_P(BothThemes, SideMenuEdge, ::testing::Values(Theme::Dark, Theme::Light),
                         [](const auto& info) { return info.param == Theme::Dark ? "Dark" : "Light"; });

// The fill of a panel window in the last frame (its background is its first shape).
ImU32 panel_fill(const char* name) {
    // Returns 0 when the window was not found or drew nothing.
    ImGuiWindow* w = ImGui::FindWindowByName(name);
    return w != nullptr && w->DrawList->VtxBuffer.Size > 0 ? w->DrawList->VtxBuffer[0].col : 0;
}

// After the theme switches mid-frame, that frame shows the central panel white while the side menu
// is still filled #181A20; the next frame turns the menu white as well.
TEST(SideMenu, FollowsAThemeChangeOneFrameAfterTheCentralPanel) {
    TempConfigHome home;
    ShellHarness shell;
    shell.frame();
    shell.app.app_settings.theme = Theme::Light;  // as the settings page does during a frame
    shell.frame();
    EXPECT_EQ(panel_fill(CENTRAL_PANEL_WINDOW), rgb_hex(0xFFFFFF));
    EXPECT_EQ(panel_fill(SIDE_MENU_WINDOW), rgb_hex(0x181A20));
    shell.frame();
    EXPECT_EQ(panel_fill(SIDE_MENU_WINDOW), rgb_hex(0xFFFFFF));
}

// Over the selected entry the hover colour appears nowhere; over entry 2 it fills exactly that
// entry's row.
TEST(SideMenu, HoverFillsOnlyUnselectedEntries) {
    TempConfigHome home;
    ShellHarness shell;
    shell.gui().mouse_move(entry_centre(0));  // Home, selected
    shell.frame();
    shell.frame();
    EXPECT_TRUE(painted(rgb_hex(0x2A2C32)).IsInverted()) << "no hover fill on the selected entry";
    shell.gui().mouse_move(entry_centre(2));
    shell.frame();
    const ImRect hover = painted(rgb_hex(0x2A2C32));
    EXPECT_FLOAT_EQ(hover.Min.y, side_menu_geometry().entries_top + 2 * SIDE_MENU_ENTRY_HEIGHT);
}

// ---- A failed holder of the shared lock ---------------------------------------------------

// A worker step threw while it held the write lock, after handing over a configuration: the
// frames take nothing in and show no calibration window, and the rest of the window works on.
TEST(FrameUpdate, AFailedHolderOfTheLockSkipsTheIntakeAndTheCalibrationWindow) {
    TempConfigHome home;
    ShellHarness shell;
    ConfiguratorApp& app = shell.app;
    const PedalsConfig pedals_before = app.pedals_config;
    // Invokes the action that opens the pedals calibration, set on the app's own flag and device
    // fields; the next frame shows the modal.
    open_pedals_calibration(app.show_calibration, app.calibration_device)();
    shell.frame();
    ASSERT_NE(ImGui::GetTopMostPopupModal(), nullptr) << "the calibration window is open";

    // The report and name are stored, then the exception unwinds through the write access; join
    // makes sure all of it has happened before the next frame.
    std::thread([state = shell.state()] {
        try {
            auto shared = state->write();
            shared->pedals_status.pending_report.set(PedalsConfigReport{channel(1), channel(10), channel(20)});
            shared->pedals_status.pending_profile_name = "Race";
            throw std::runtime_error("failed half way");
        } catch (const std::exception&) {
        }
    }).join();
    shell.frame();

    // Nothing is taken in, and the report stays pending in the shared state.
    EXPECT_EQ(app.pedals_config, pedals_before);
    EXPECT_TRUE(shell.state()->read()->pedals_status.pending_report.has_value());
    EXPECT_EQ(ImGui::GetTopMostPopupModal(), nullptr) << "a modal left open unseen blocks the window";
    EXPECT_TRUE(app.show_calibration) << "the window's own state is left alone";
    // No command goes to the device.
    EXPECT_TRUE(shell.sent().empty());
    // The side menu still switches pages after the failure.
    shell.click(entry_centre(1));
    EXPECT_EQ(app.current_page, Page::Pedals);
}

}  // namespace
}  // namespace quarven::testing
