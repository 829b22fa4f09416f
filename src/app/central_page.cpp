/*
 * Draws the page chosen in the side menu for one frame. Pedals and handbrake get the device state,
 * settings, profiles directory, command sender and the calibration flags, so their toolbars can
 * open the calibration window. The button box gets the same calibration references bundled in
 * ButtonBoxPageInputs. The settings page gets only the settings and the configuration directory,
 * and Home gets nothing.
 */
#include "app/central_page.hpp"

#include "pages/button_box/mod.hpp"
#include "pages/handbrake.hpp"
#include "pages/home.hpp"
#include "pages/pedals.hpp"
#include "pages/settings_page.hpp"

namespace quarven {

void draw_central_page(Page current_page, PedalsConfig& pedals_config, HandBrakeConfig& handbrake_config,
                       ButtonBoxConfig& button_box_state, SettingsConfig& app_settings,
                       const std::filesystem::path& profiles_dir, const std::filesystem::path& config_dir,
                       bool& show_calibration, std::uint8_t& calibration_device, const SharedState& shared_state,
                       const CommandSender& command_sender, const ButtonBoxStatus& button_box_view) {
    // There is no default branch, so a Page value outside these five cases draws nothing.
    switch (current_page) {
        case Page::Home: home_page(); break;
        case Page::Pedals:
            pedals_page(pedals_config, shared_state, app_settings, profiles_dir, command_sender, show_calibration,
                        calibration_device);
            break;
        case Page::Handbrake:
            handbrake_page(handbrake_config, shared_state, app_settings, profiles_dir, command_sender, show_calibration,
                           calibration_device);
            break;
        case Page::ButtonBox:
            button_box_page(
                button_box_state, button_box_view,
                ButtonBoxPageInputs{profiles_dir, command_sender, app_settings, show_calibration, calibration_device});
            break;
        case Page::Settings: draw_settings_page(app_settings, config_dir); break;
    }
}

}  // namespace quarven
