/*
 * Builds the byte vectors written to the devices. The configuration reports are assembled by
 * pushing bytes in order after the host report ID and then padding with zeros to 53, so a field's
 * position depends on what was pushed before it. The fixed reports start from a zeroed buffer of
 * the given length with their leading bytes copied over it. Values wider than a byte are cut to
 * their low 8 bits.
 */
#include "usb/device/reports.hpp"

#include <algorithm>

namespace quarven {

namespace {

Report fixed_report(std::size_t length, std::initializer_list<std::uint8_t> head) {
    // The head overwrites the first zeros; each caller here passes a head shorter than the length.
    Report r(length, 0);
    std::copy(head.begin(), head.end(), r.begin());
    return r;
}

// Keeps only the low byte: 300 becomes 44, 256 becomes 0.
std::uint8_t low8(std::uint32_t v) { return static_cast<std::uint8_t>(v & 0xFF); }

void append_curve(Report& r, std::span<const std::uint32_t> curve) {
    // Caps at six points; a curve of four leaves every later field two bytes earlier than usual.
    const std::size_t n = std::min(curve.size(), CURVE_POINTS_SENT);
    for (std::size_t i = 0; i < n; ++i) r.push_back(low8(curve[i]));
}

}  // namespace

Report build_pedal_channel_report(std::uint8_t channel, std::uint32_t top_dz, std::uint32_t bottom_dz,
                                  std::uint32_t filter_level, std::span<const std::uint32_t> curve,
                                  std::optional<std::uint32_t> max_force) {
    Report r;
    r.reserve(CONFIG_REPORT_LEN);
    r.push_back(HOST_REPORT_ID);
    r.push_back(channel);
    if (channel == CHANNEL_BRAKE) {
        // Brake layout: 03 02, bottom, filter, six curve bytes, force low, force high, which is
        // twelve bytes before padding.
        r.push_back(low8(bottom_dz));
        r.push_back(low8(filter_level));
        append_curve(r, curve);
        // Multiplied in 64 bits; only the low 16 bits of the product are sent.
        const std::uint64_t scaled = max_force ? std::uint64_t{*max_force} * MAX_FORCE_SCALE : 0;
        // A force of 5 becomes 1500 = 0x05DC, sent as DC 05.
        r.push_back(static_cast<std::uint8_t>(scaled & 0xFF));
        r.push_back(static_cast<std::uint8_t>((scaled >> 8) & 0xFF));
    } else {
        r.push_back(low8(top_dz));
        r.push_back(low8(bottom_dz));
        r.push_back(low8(filter_level));
        append_curve(r, curve);
    }
    // Padding to 53 also keeps the length fixed when the curve is short.
    r.resize(CONFIG_REPORT_LEN, 0);
    return r;
}

Report build_handbrake_report(std::uint32_t button_trigger, std::uint32_t bottom_dz, std::uint32_t filter_level,
                              std::span<const std::uint32_t> curve, std::uint32_t max_force) {
    Report r;
    r.reserve(CONFIG_REPORT_LEN);
    r.push_back(HOST_REPORT_ID);
    r.push_back(CMD_HANDBRAKE_CONFIG);
    r.push_back(low8(button_trigger));
    r.push_back(low8(bottom_dz));
    r.push_back(low8(filter_level));
    append_curve(r, curve);
    r.push_back(low8(max_force));
    r.resize(CONFIG_REPORT_LEN, 0);
    return r;
}

std::array<Report, 3> build_led_reports(std::span<const Rgb> colors) {
    static constexpr std::uint8_t bank_command[3] = {CMD_LED_BANK_1, CMD_LED_BANK_2, CMD_LED_BANK_3};
    // The banks cover LEDs 0 to 9, 10 to 19 and 20 to 28, which together make the 29 LEDs.
    static constexpr std::size_t bank_first[3] = {0, 10, 20};
    static constexpr std::size_t bank_size[3] = {10, 10, 9};
    std::array<Report, 3> reports;
    for (std::size_t b = 0; b < 3; ++b) {
        Report& r = reports[b];
        r.assign(REPORT_LEN, 0);
        r[0] = HOST_REPORT_ID;
        r[1] = bank_command[b];
        for (std::size_t k = 0; k < bank_size[b]; ++k) {
            const std::size_t led = bank_first[b] + k;
            if (led >= colors.size()) break;  // missing LEDs stay black
            // LED k of a bank fills bytes 2+3k to 4+3k; a full bank of ten ends at byte 31, well
            // inside the 64.
            for (std::size_t c = 0; c < 3; ++c) r[2 + 3 * k + c] = colors[led][c];
        }
    }
    return reports;
}

Report build_commit_report() { return fixed_report(CONFIG_REPORT_LEN, {HOST_REPORT_ID, CMD_COMMIT}); }
Report build_settings_request() { return fixed_report(REPORT_LEN, {HOST_REPORT_ID, CMD_READ_CONFIG}); }
Report build_slot_request() {
    return fixed_report(REPORT_LEN, {HOST_REPORT_ID, CMD_BUTTON_BOX_READ[0], CMD_BUTTON_BOX_READ[1]});
}
Report build_start_calibration_report() {
    return fixed_report(REPORT_LEN, {HOST_REPORT_ID, CMD_CALIBRATE[0], CMD_CALIBRATE[1]});
}
// The same two leading bytes as the commit report, but 64 bytes long.
Report build_stop_calibration_report() { return fixed_report(REPORT_LEN, {HOST_REPORT_ID, CMD_COMMIT}); }
Report build_store_to_slot_report(std::uint8_t slot) {
    return fixed_report(REPORT_LEN, {HOST_REPORT_ID, CMD_BUTTON_BOX_SAVE[0], CMD_BUTTON_BOX_SAVE[1], slot});
}

}  // namespace quarven
