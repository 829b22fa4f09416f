#pragma once
// Decoding what the devices send: the configuration responses to the worker's requests and the
// live input reports. Each decoder takes the bytes a read returned (its count is the span's
// size); bytes past the count read as 0, as they do in the zeroed 64-byte read buffer.

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "config/records.hpp"
#include "usb/device_state.hpp"

namespace quarven {

// Shortest accepted responses and fresh input reports.
inline constexpr std::size_t PEDALS_RESPONSE_MIN_LEN = 31;
inline constexpr std::size_t HANDBRAKE_RESPONSE_MIN_LEN = 11;
inline constexpr std::size_t SLOT_RESPONSE_MIN_LEN = 2;
inline constexpr std::size_t PEDALS_INPUT_MIN_LEN = 15;
inline constexpr std::size_t HANDBRAKE_INPUT_MIN_LEN = 1;
inline constexpr std::size_t BUTTON_BOX_INPUT_MIN_LEN = 1;

// The pedal set's settings response: at least 31 bytes starting with 0x02. The brake's force
// comes in units of 1/300 kg; raw 0 means no force, 1 to 299 a force of 0.
std::optional<PedalsConfigReport> decode_pedals_settings(std::span<const std::uint8_t> received);

// The handbrake's settings response: at least 11 bytes starting with 0x02.
std::optional<HandBrakeChannelConfig> decode_handbrake_settings(std::span<const std::uint8_t> received);

// The button box's slot response: at least 2 bytes starting with 0x02; the slot is byte 1.
std::optional<std::uint8_t> decode_slot_response(std::span<const std::uint8_t> received);

// Live input. The report ID (byte 0) is not examined.
// Pedal set: throttle, brake, clutch first values, then their second values.
std::optional<std::array<std::uint16_t, 6>> decode_pedals_input(std::span<const std::uint8_t> received);

struct HandbrakeInput {
    std::array<std::uint16_t, 2> levels{0, 0};  // [first value, second value]
    bool button_pressed = false;
    bool operator==(const HandbrakeInput&) const = default;
};
std::optional<HandbrakeInput> decode_handbrake_input(std::span<const std::uint8_t> received);

// Button box: bytes 1 to 4, little-endian, not interpreted further.
std::optional<std::uint32_t> decode_button_box_input(std::span<const std::uint8_t> received);

}  // namespace quarven
