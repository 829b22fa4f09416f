// The settings page inside the application's frame update: a theme chosen on the page is kept
// in "Settings.toml" and the central panel shows it from the next frame on.

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/configurator_app.hpp"
#include "app/frame.hpp"
#include "app/theme.hpp"
#include "headless_gui.hpp"
#include "settings_test_support.hpp"
#include "temp_dir.hpp"

namespace fs = std::filesystem;

namespace quarven::testing {
namespace {

// The colour the central panel was filled with in the last frame.
ImU32 central_panel_fill() {
    ImGuiWindow* panel = ImGui::FindWindowByName(CENTRAL_PANEL_WINDOW);
    if (panel == nullptr || panel->DrawList->VtxBuffer.Size == 0) return 0;
    return panel->DrawList->VtxBuffer[0].col;
}

TEST(SettingsInTheApplication, ChoosingLightIsSavedAndTheNextFrameIsLight) {
    const TempDir temp;
    const fs::path& dir = temp.path();

    HeadlessGui gui;
    ConfiguratorApp app;
    app.shared_state = make_shared_state();
    app.config_dir = dir;
    app.current_page = Page::Settings;
    const auto draw = [&] {
        Frame frame;
        app.update(gui.context(), frame);
    };
    gui.frame(draw);
    gui.frame(draw);
    EXPECT_EQ(central_panel_fill(), visuals_for(Theme::Dark).panel_fill);

    ASSERT_NE(window_named("##theme_card"), nullptr);
    gui.click(light_button_centre(), draw);

    // The frame of the click was drawn dark; the file holds the change already.
    EXPECT_EQ(app.app_settings.theme, Theme::Light);
    EXPECT_EQ(central_panel_fill(), visuals_for(Theme::Dark).panel_fill);
    EXPECT_EQ(read_file(dir / "Settings.toml"),
              "language = \"English\"\ntheme = \"Light\"\nauto_apply = false\nauto_apply_interval = 5\n");

    gui.frame(draw);
    EXPECT_FALSE(visuals_dark());
    EXPECT_EQ(central_panel_fill(), visuals_for(Theme::Light).panel_fill);
    EXPECT_EQ(app.current_page, Page::Settings);
}

}  // namespace
}  // namespace quarven::testing
