/*
 * Draws the handbrake page for one frame. Under the shared state's read lock, it works out the
 * frame's state before any widget is drawn, then draws the common page frame with the handbrake
 * panel as its body. Finally it acts on the clicks collected in `actions`.
 */
#include "pages/handbrake.hpp"

#include <utility>

#include "app/calibration_open.hpp"
#include "pages/device_page.hpp"
#include "pages/handbrake_controller.hpp"
#include "pages/handbrake_panel.hpp"

namespace quarven {

void handbrake_page(HandBrakeConfig& handbrake_config, const SharedState& shared_state,
                    const SettingsConfig& app_settings, const std::filesystem::path& profiles_dir,
                    const CommandSender& command_sender, bool& show_calibration, std::uint8_t& calibration_device) {
    // The worker cannot publish while the page is drawn: the read lock is held to the end.
    const auto state = shared_state->read();
    const HandbrakeStatus& status = state->handbrake_status;

    // The clock is read separately for the begin and the finish steps, so the finish step sees any
    // time that passed while drawing.
    HandbrakeFrame frame =
        begin_handbrake_frame(handbrake_config, status, app_settings, profiles_dir, device_page_now());
    PageActions actions;
    // device_page_view moves the name and profiles out of `frame`. Afterwards the finish step
    // reads only frame.handbrake and frame.auto_apply.
    show_device_page(device_page_view(handbrake_config, frame, status.connected,
                                      open_handbrake_calibration(show_calibration, calibration_device)),
                     actions, [&] { handbrake_panel(status, handbrake_config.handbrake); });
    finish_handbrake_frame(handbrake_config, frame, std::move(actions), status.connected, app_settings, profiles_dir,
                           command_sender, device_page_now());
}

}  // namespace quarven
