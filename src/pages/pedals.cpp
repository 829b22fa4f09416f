/*
 * Runs one frame of the pedals page, begin, draw and finish in that order, all under a single read
 * lock on the shared state.
 */
#include "pages/pedals.hpp"

#include <utility>

#include "app/calibration_open.hpp"
#include "pages/device_page.hpp"
#include "pages/pedals_controller.hpp"
#include "pages/pedals_panels.hpp"

namespace quarven {

void pedals_page(PedalsConfig& pedals_config, const SharedState& shared_state, const SettingsConfig& app_settings,
                 const std::filesystem::path& profiles_dir, const CommandSender& command_sender, bool& show_calibration,
                 std::uint8_t& calibration_device) {
    // The worker cannot publish while the page is drawn: the read lock is held to the end.
    const auto state = shared_state->read();
    const PedalsStatus& status = state->pedals_status;

    // begin runs before any widget, so the frame holds the start-of-frame channel copies that
    // finish compares the edited record against.
    PedalsFrame frame = begin_pedals_frame(pedals_config, status, app_settings, profiles_dir, device_page_now());
    PageActions actions;
    show_device_page(
        device_page_view(pedals_config, frame, status.connected,
                         open_pedals_calibration(show_calibration, calibration_device)),
        actions,
        [&] { pedal_channel_panels(status, pedals_config.throttle, pedals_config.brake, pedals_config.clutch); });
    // finish runs after every widget has set its flags; the time is read again rather than reused
    // from begin.
    finish_pedals_frame(pedals_config, frame, std::move(actions), status.connected, app_settings, profiles_dir,
                        command_sender, device_page_now());
}

}  // namespace quarven
