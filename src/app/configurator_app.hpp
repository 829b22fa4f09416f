#pragma once
// The application object: everything the user interface edits or needs across frames, owned by
// the window loop on the UI thread.

#include <imgui.h>

#include <cstdint>
#include <filesystem>

#include "app/frame.hpp"
#include "app/page.hpp"
#include "config/records.hpp"
#include "pages/calibration.hpp"
#include "usb/device_state.hpp"

namespace quarven {

struct ConfiguratorApp {
    PedalsConfig pedals_config;
    HandBrakeConfig handbrake_config;
    ButtonBoxConfig button_box_state;
    SettingsConfig app_settings;
    CommandSender command_sender;
    std::filesystem::path profiles_dir;
    std::filesystem::path config_dir;
    SharedState shared_state;
    CalibrationProgress calibration_progress;
    bool show_calibration = false;
    std::uint8_t calibration_device = 0;  // 0 pedal set, 1 handbrake (2, no device, is never stored)
    Page current_page = Page::Home;

    // One frame: intake of device results, the side menu, the visuals, the central page, the
    // calibration window, and a repaint request. Called between ImGui::NewFrame and Render.
    void update(ImGuiContext* context, Frame& frame);
};

// Builds the application object once the window and its OpenGL context exist: fonts, the
// configuration and profiles directories (the configuration directory is created when
// missing), the three "Default Profile" records, "Settings.toml" or the default settings, and
// the theme's visuals. Cannot fail: every step falls back silently.
ConfiguratorApp create_configurator_app(ImGuiContext* context, CommandSender command_sender, SharedState shared_state);

// "Settings.toml" in config_dir, or the defaults when it is missing, unreadable, not valid
// TOML or lacking a key. Prints nothing and writes nothing.
SettingsConfig load_settings_file(const std::filesystem::path& config_dir);

// The `device` of the calibration commands for a calibration_device value: 0 and 1 as they
// are, anything else (no device) 3.
std::uint8_t calibration_command_device(std::uint8_t calibration_device);

// Widget ids and measures of the side menu and the calibration dialog, shared with tests.
inline constexpr float SIDE_MENU_WIDTH = 130.0f;
inline constexpr float SIDE_MENU_ENTRY_HEIGHT = 110.0f;
inline constexpr float SIDE_MENU_TOP = 15.0f;         // space above the logo
inline constexpr float SIDE_MENU_LOGO_MARGIN = 8.0f;  // the logo frame's inner margin
inline constexpr float SIDE_MENU_LOGO_GAP = 40.0f;    // space below the logo
inline constexpr float SIDE_MENU_LOGO_MAX_WIDTH = 200.0f;
inline constexpr const char* VERSION_LABEL = "Version: v2.0.1";
inline constexpr const char* SIDE_MENU_WINDOW = "##side_menu";
inline constexpr const char* CENTRAL_PANEL_WINDOW = "##central_panel";
inline constexpr const char* CALIBRATION_DIALOG_ID = "##calibration_dialog";

// Screen rectangle of side menu entry i (0 to 4) for a display of the given height and the
// logo as it is embedded (its height follows the picture's aspect ratio).
struct SideMenuGeometry {
    float logo_height;  // the logo as shown
    float entries_top;  // top of the first entry
};
SideMenuGeometry side_menu_geometry();

}  // namespace quarven
