/*
 * Simulated devices for the worker tests, each with a fixed path and a vendor:product pair.
 * Alongside them are sample configurations and builders for the bytes each device sends: settings
 * responses, slot responses and live input reports. The response builders lay out the
 * configuration byte by byte, so tests can compare what the worker parses with the sample values.
 */
#pragma once
// Simulated devices and the bytes they send, for the worker tests.

#include <string>
#include <vector>

#include "simhid.hpp"
#include "usb/device/reports.hpp"
#include "usb/device_state.hpp"

namespace quarven::testing {

inline const std::string kPedals = "/dev/hidraw-pedals";
inline const std::string kHandbrake = "/dev/hidraw-handbrake";
inline const std::string kButtonBox = "/dev/hidraw-buttonbox";

// The ids match PEDALS_USB_IDS[0], HANDBRAKE_USB_IDS[1] and BUTTON_BOX_USB_IDS[1] in the reports
// tests.
inline simhid::SimDevice pedals_device(std::optional<std::wstring> product = std::nullopt,
                                       const std::string& path = kPedals) {
    return {path, 0x5487, 0x5401, std::move(product)};
}
inline simhid::SimDevice handbrake_device(std::optional<std::wstring> product = std::nullopt) {
    return {kHandbrake, 0x5479, 0x5402, std::move(product)};
}
inline simhid::SimDevice button_box_device(std::optional<std::wstring> product = std::nullopt) {
    return {kButtonBox, 0x5487, 0x5402, std::move(product)};
}

// These prefixes are the first bytes of build_settings_request and build_slot_request, for
// matching the worker's writes.
inline const simhid::Bytes kSettingsRequestPrefix{0x03, 0x04};
inline const simhid::Bytes kSlotRequestPrefix{0x03, 0x01, 0x52};

inline PedalsConfigReport sample_pedals() {
    PedalsConfigReport r;
    r.throttle = {3, 4, 20, std::nullopt, 0, {0, 20, 40, 60, 80, 100}, {}, {}, {}};
    r.brake = {0, 6, 21, 60, 0, {0, 10, 30, 60, 80, 100}, {}, {}, {}};
    r.clutch = {7, 8, 22, std::nullopt, 0, {0, 25, 50, 75, 90, 100}, {}, {}, {}};
    return r;
}

inline HandBrakeChannelConfig sample_handbrake() { return {45, 6, 19, 0, {0, 15, 35, 55, 80, 100}, 12, {}, {}, {}}; }

// The pedal set's settings response, 64 bytes unless told otherwise.
inline simhid::Bytes pedals_response(const PedalsConfigReport& r, std::size_t length = 64) {
    simhid::Bytes b(64, 0);
    b[0] = 0x02;
    auto put = [&](std::size_t at, const PedalChannelConfig& c, bool top) {
        std::size_t i = at;
        if (top) b[i++] = static_cast<std::uint8_t>(c.top_dz);
        b[i++] = static_cast<std::uint8_t>(c.bottom_dz);
        b[i++] = static_cast<std::uint8_t>(c.filter_level);
        for (std::size_t k = 0; k < 6; ++k) b[i++] = static_cast<std::uint8_t>(c.output_curve[k]);
    };
    put(1, r.throttle, true);
    put(10, r.brake, false);
    // The force is sent as kg × 300 in little-endian order. For the sample's 60 kg that is 18000 =
    // 0x4650, so byte 18 is 0x50 and byte 19 is 0x46. Only the low 16 bits are kept.
    const std::uint32_t raw = r.brake.max_force.value_or(0) * 300;
    b[18] = static_cast<std::uint8_t>(raw & 0xFF);
    b[19] = static_cast<std::uint8_t>(raw >> 8);
    put(20, r.clutch, true);
    b.resize(length);
    return b;
}

// After 0x02 come trigger, bottom_dz, filter and six curve points. The force goes at byte 10 as
// one unscaled byte, so the sample's 45 gives 0x2D.
inline simhid::Bytes handbrake_response(const HandBrakeChannelConfig& c) {
    simhid::Bytes b(64, 0);
    b[0] = 0x02;
    b[1] = static_cast<std::uint8_t>(c.button_trigger);
    b[2] = static_cast<std::uint8_t>(c.bottom_dz);
    b[3] = static_cast<std::uint8_t>(c.filter_level);
    for (std::size_t k = 0; k < 6; ++k) b[4 + k] = static_cast<std::uint8_t>(c.output_curve[k]);
    b[10] = static_cast<std::uint8_t>(c.max_force);
    return b;
}

// 0x02 followed by the slot number; the rest is zero.
inline simhid::Bytes slot_response(std::uint8_t slot) {
    simhid::Bytes b(64, 0);
    b[0] = 0x02;
    b[1] = slot;
    return b;
}

// A live pedal report (15 bytes) carrying these six values.
inline simhid::Bytes pedals_input(std::array<std::uint16_t, 6> v, std::size_t length = 15) {
    simhid::Bytes b(15, 0);
    b[0] = 0x01;
    for (std::size_t i = 0; i < 6; ++i) {
        b[1 + 2 * i] = static_cast<std::uint8_t>(v[i] & 0xFF);
        b[2 + 2 * i] = static_cast<std::uint8_t>(v[i] >> 8);
    }
    b.resize(length);
    return b;
}

// Button byte (0 or 1), then `second` and `first`, each as little-endian 16 bits.
inline simhid::Bytes handbrake_input(bool button, std::uint16_t second, std::uint16_t first) {
    return {0x01,
            static_cast<std::uint8_t>(button ? 1 : 0),
            static_cast<std::uint8_t>(second & 0xFF),
            static_cast<std::uint8_t>(second >> 8),
            static_cast<std::uint8_t>(first & 0xFF),
            static_cast<std::uint8_t>(first >> 8)};
}

// 0x01 followed by the 32-bit value in little-endian order, so 0x00010002 gives 02 00 01 00.
inline simhid::Bytes button_box_input(std::uint32_t v) {
    return {0x01, static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
            static_cast<std::uint8_t>(v >> 24)};
}

// Copies the three LED reports, in order, into a vector of Bytes.
inline std::vector<simhid::Bytes> as_bytes(const std::array<Report, 3>& reports) {
    return {reports.begin(), reports.end()};
}

}  // namespace quarven::testing
