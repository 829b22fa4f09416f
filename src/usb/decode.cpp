/*
 * Turns the bytes a read returned into the records the worker publishes. Each decoder wraps the
 * span in a Received view, which reads single bytes, little-endian 16- and 32-bit values and
 * six-point curves, and gives 0 wherever an offset passes the count. The configuration decoders
 * first require the device report ID in byte 0 and a minimum length; the live-input decoders check
 * only the length.
 */
#include "usb/decode.hpp"

#include "usb/device/reports.hpp"

namespace quarven {

namespace {

// Byte i of what was received, 0 past the count.
class Received {
public:
    explicit Received(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::uint8_t at(std::size_t i) const { return i < bytes_.size() ? bytes_[i] : 0; }
    std::uint16_t u16(std::size_t i) const {
        // Little-endian: bytes 34 12 at i and i+1 give 0x1234. A value straddling the count keeps
        // its low byte and reads 0 above it.
        return static_cast<std::uint16_t>(at(i) | (static_cast<std::uint16_t>(at(i + 1)) << 8));
    }
    std::uint32_t u32(std::size_t i) const {
        return std::uint32_t{at(i)} | (std::uint32_t{at(i + 1)} << 8) | (std::uint32_t{at(i + 2)} << 16) |
               (std::uint32_t{at(i + 3)} << 24);
    }
    std::vector<std::uint32_t> curve(std::size_t first) const {
        std::vector<std::uint32_t> points;
        points.reserve(CURVE_POINTS_SENT);
        // Each point is one byte, so a curve takes six consecutive bytes from first, e.g. 4 to 9
        // for the throttle.
        for (std::size_t i = 0; i < CURVE_POINTS_SENT; ++i) points.push_back(at(first + i));
        return points;
    }

private:
    std::span<const std::uint8_t> bytes_;
};

bool is_response(std::span<const std::uint8_t> received, std::size_t min_len) {
    // The length check comes first, so received[0] is never read from an empty span.
    return received.size() >= min_len && received[0] == DEVICE_REPORT_ID;
}

}  // namespace

std::optional<PedalsConfigReport> decode_pedals_settings(std::span<const std::uint8_t> received) {
    if (!is_response(received, PEDALS_RESPONSE_MIN_LEN)) return std::nullopt;
    const Received r(received);
    PedalsConfigReport report;
    report.throttle.top_dz = r.at(1);
    report.throttle.bottom_dz = r.at(2);
    report.throttle.filter_level = r.at(3);
    report.throttle.output_curve = r.curve(4);

    report.brake.top_dz = 0;
    // The report carries no brake top dead zone, so the brake's fields start at byte 10 and its
    // force follows its curve at bytes 18 and 19; the clutch then takes 20 to 28.
    report.brake.bottom_dz = r.at(10);
    report.brake.filter_level = r.at(11);
    report.brake.output_curve = r.curve(12);
    const std::uint16_t raw_force = r.u16(18);
    // Integer division: raw 1500 (bytes DC 05) gives 5. Raw 0 leaves the field as the
    // default-constructed report has it.
    if (raw_force != 0) report.brake.max_force = raw_force / MAX_FORCE_SCALE;

    report.clutch.top_dz = r.at(20);
    report.clutch.bottom_dz = r.at(21);
    report.clutch.filter_level = r.at(22);
    report.clutch.output_curve = r.curve(23);
    return report;
}

std::optional<HandBrakeChannelConfig> decode_handbrake_settings(std::span<const std::uint8_t> received) {
    if (!is_response(received, HANDBRAKE_RESPONSE_MIN_LEN)) return std::nullopt;
    const Received r(received);
    HandBrakeChannelConfig config;
    config.button_trigger = r.at(1);
    config.bottom_dz = r.at(2);
    config.filter_level = r.at(3);
    config.output_curve = r.curve(4);
    config.max_force = r.at(10);
    return config;
}

std::optional<std::uint8_t> decode_slot_response(std::span<const std::uint8_t> received) {
    if (!is_response(received, SLOT_RESPONSE_MIN_LEN)) return std::nullopt;
    return received[1];
}

std::optional<std::array<std::uint16_t, 6>> decode_pedals_input(std::span<const std::uint8_t> received) {
    if (received.size() < PEDALS_INPUT_MIN_LEN) return std::nullopt;
    const Received r(received);
    std::array<std::uint16_t, 6> levels{};
    for (std::size_t i = 0; i < levels.size(); ++i) levels[i] = r.u16(1 + 2 * i);
    return levels;
}

std::optional<HandbrakeInput> decode_handbrake_input(std::span<const std::uint8_t> received) {
    if (received.size() < HANDBRAKE_INPUT_MIN_LEN) return std::nullopt;
    const Received r(received);
    HandbrakeInput input;
    // Any non-zero byte counts as pressed.
    input.button_pressed = r.at(1) != 0;
    input.levels[1] = r.u16(2);  // the second value comes first in the report
    input.levels[0] = r.u16(4);
    return input;
}

std::optional<std::uint32_t> decode_button_box_input(std::span<const std::uint8_t> received) {
    if (received.size() < BUTTON_BOX_INPUT_MIN_LEN) return std::nullopt;
    // Bytes 01 00 00 80 give 0x80000001.
    return Received(received).u32(1);
}

}  // namespace quarven
