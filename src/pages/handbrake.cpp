#include "pages/handbrake.hpp"

#include <utility>

#include "app/calibration_open.hpp"
#include "pages/handbrake_controller.hpp"
#include "pages/handbrake_panel.hpp"
#include "pages/pedals_panels.hpp"
#include "widgets/toolbar.hpp"

namespace quarven {

void handbrake_page(HandBrakeConfig& handbrake_config, const SharedState& shared_state,
                    const SettingsConfig& app_settings, const std::filesystem::path& profiles_dir,
                    const CommandSender& command_sender, bool& show_calibration, std::uint8_t& calibration_device) {
    // The worker cannot publish while the page is drawn: the read lock is held to the end.
    const auto state = shared_state->read();
    const HandbrakeStatus& status = state->handbrake_status;

    HandbrakeFrame frame =
        begin_handbrake_frame(handbrake_config, status, app_settings, profiles_dir, device_page_now());
    PageActions actions;

    add_vertical_space(20.0f);
    show_page_toolbar(PageToolbar{frame.auto_apply.countdown_seconds, frame.device_name,
                                  set_flag_callback(actions.reset), set_flag_callback(actions.apply),
                                  open_handbrake_calibration(show_calibration, calibration_device), status.connected,
                                  frame.auto_apply.has_changes});
    add_vertical_space(10.0f);
    page_separator();
    add_vertical_space(15.0f);

    handbrake_panel(status, handbrake_config.handbrake);
    add_vertical_space(20.0f);

    const bool is_default = handbrake_config.active_profile_name == DEFAULT_PROFILE_NAME;
    show_profile_table(ProfileTableArgs{handbrake_config.active_profile_name, std::move(frame.profiles),
                                        set_flag_callback(actions.save), set_flag_callback(actions.remove),
                                        store_string_callback(actions.selected),
                                        handbrake_config.edited_profile_name, std::nullopt, std::nullopt, is_default,
                                        false});

    finish_handbrake_frame(handbrake_config, frame, std::move(actions), status.connected, app_settings,
                           profiles_dir, command_sender, device_page_now());
}

}  // namespace quarven
