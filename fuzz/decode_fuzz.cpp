// Feeds arbitrary reads to every decoder: nothing may crash, and what is accepted must decode
// the same way the builders encode it back. The same bytes also go through the colour-text reader.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include <string_view>

#include "usb/colors.hpp"
#include "usb/decode.hpp"
#include "usb/device/reports.hpp"

using namespace quarven;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)hex_to_rgb(std::string_view(reinterpret_cast<const char*>(data), size));
    if (size > REPORT_LEN) size = REPORT_LEN;  // a read never returns more than the buffer
    const std::span<const std::uint8_t> bytes(data, size);
    auto at = [&](std::size_t i) -> std::uint8_t { return i < size ? data[i] : 0; };

    if (const auto report = decode_pedals_settings(bytes)) {
        const auto& t = report->throttle;
        const Report r = build_pedal_channel_report(CHANNEL_THROTTLE, t.top_dz, t.bottom_dz, t.filter_level,
                                                    t.output_curve, t.max_force);
        for (std::size_t i = 0; i < 9; ++i)
            if (r[2 + i] != at(1 + i)) std::abort();
        if (report->brake.top_dz != 0 || report->throttle.max_force || report->clutch.max_force) std::abort();
    }
    if (const auto config = decode_handbrake_settings(bytes)) {
        const Report r = build_handbrake_report(config->button_trigger, config->bottom_dz, config->filter_level,
                                                config->output_curve, config->max_force);
        for (std::size_t i = 0; i < 10; ++i)
            if (r[2 + i] != at(1 + i)) std::abort();
    }
    if (const auto slot = decode_slot_response(bytes)) {
        if (*slot != at(1)) std::abort();
    }
    (void)decode_pedals_input(bytes);
    (void)decode_handbrake_input(bytes);
    (void)decode_button_box_input(bytes);
    return 0;
}
