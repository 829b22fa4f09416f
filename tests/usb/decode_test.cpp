// Decoding the devices' configuration responses and live input reports.

#include <gtest/gtest.h>

#include <vector>

#include "byte_helpers.hpp"
#include "usb/decode.hpp"
#include "usb/device/reports.hpp"

namespace quarven::testing {
namespace {

// A full pedal set response: throttle 1 2 3 / 10..15, brake 4 5 / 20..25, force raw, clutch 6 7 8 / 30..35.
std::vector<std::uint8_t> pedals_response(std::uint8_t force_lo, std::uint8_t force_hi, std::size_t length = 64) {
    // Byte layout: ID 02, throttle dead zones and filter at 1–3 with curve at 4–9, brake bottom
    // dead zone and filter at 10–11 with curve at 12–17, raw force at 18–19, clutch at 20–22 with
    // curve at 23–28. The whole buffer is 31 bytes, the minimum the decoder accepts.
    auto bytes =
        hex_bytes("02 01 02 03 0A 0B 0C 0D 0E 0F 04 05 14 15 16 17 18 19 00 00 06 07 08 1E 1F 20 21 22 23 EE EE");
    // The raw force is little-endian: lo 0x50 and hi 0x46 give 0x4650, which is 18000.
    bytes[18] = force_lo;
    bytes[19] = force_hi;
    // Longer responses are padded with 0xAB, which the decoder must ignore; a length below 31
    // truncates the buffer instead.
    bytes.resize(length, 0xAB);
    return bytes;
}

TEST(PedalsSettingsResponse, DecodesEveryChannel) {
    const auto report = decode_pedals_settings(pedals_response(0x50, 0x46));
    ASSERT_TRUE(report);
    // The brake has no top dead-zone byte, so its top_dz decodes as 0, and only the brake carries
    // a force.
    EXPECT_EQ(to_debug_string(*report),
              "PedalsConfigReport { throttle: PedalChannelConfig { top_dz: 1, bottom_dz: 2, filter_level: 3, "
              "max_force: None, output_curve_preset: 0, output_curve: [10, 11, 12, 13, 14, 15], display_points: "
              "None, animation_target: None, dragging_point_index: None }, brake: PedalChannelConfig { top_dz: 0, "
              "bottom_dz: 4, filter_level: 5, max_force: Some(60), output_curve_preset: 0, output_curve: [20, 21, "
              "22, 23, 24, 25], display_points: None, animation_target: None, dragging_point_index: None }, clutch: "
              "PedalChannelConfig { top_dz: 6, bottom_dz: 7, filter_level: 8, max_force: None, "
              "output_curve_preset: 0, output_curve: [30, 31, 32, 33, 34, 35], display_points: None, "
              "animation_target: None, dragging_point_index: None } }");
}

TEST(PedalsSettingsResponse, BrakeForceIsWholeKilograms) {
    struct Case {
        std::uint8_t lo, hi;
        std::optional<std::uint32_t> force;
    };
    // The force is the raw value divided by 300 with the fraction dropped: 299 gives 0, 300 gives
    // 1, 18000 gives 60, and 65535 gives 218. Only raw 0 means no force.
    const Case cases[] = {
        {0x00, 0x00, std::nullopt},  // raw 0: no force
        {0x01, 0x00, 0},             // raw 1 to 299: a present 0
        {0x2B, 0x01, 0},             // 299
        {0x2C, 0x01, 1},             // 300
        {0x50, 0x46, 60},            // 18000
        {0xFF, 0xFF, 218},           // 65535
    };
    for (const auto& c : cases) {
        const auto report = decode_pedals_settings(pedals_response(c.lo, c.hi));
        ASSERT_TRUE(report);
        EXPECT_EQ(report->brake.max_force, c.force) << int(c.lo) << " " << int(c.hi);
        EXPECT_FALSE(report->throttle.max_force);
        EXPECT_FALSE(report->clutch.max_force);
    }
}

TEST(PedalsSettingsResponse, NeedsThirtyOneBytesStartingWithTwo) {
    EXPECT_TRUE(decode_pedals_settings(pedals_response(0, 0, 31)));
    EXPECT_FALSE(decode_pedals_settings(pedals_response(0, 0, 30)));
    EXPECT_FALSE(decode_pedals_settings({}));
    auto wrong_id = pedals_response(0, 0);
    wrong_id[0] = 0x01;
    EXPECT_FALSE(decode_pedals_settings(wrong_id));
}

// Encoding the decoded brake again gives 03, the channel, its fields, and 60 × 300 = 18000 written
// back as 50 46. The throttle has no force bytes. Both are zero-padded to CONFIG_REPORT_LEN.
TEST(PedalsSettingsResponse, WritingItBackReproducesTheDevice) {
    const auto response = pedals_response(0x50, 0x46);
    const auto report = decode_pedals_settings(response);
    ASSERT_TRUE(report);
    const auto& b = report->brake;
    const Report brake =
        build_pedal_channel_report(CHANNEL_BRAKE, b.top_dz, b.bottom_dz, b.filter_level, b.output_curve, b.max_force);
    EXPECT_EQ(to_hex(brake), to_hex(hex_bytes("03 02 04 05 14 15 16 17 18 19 50 46", CONFIG_REPORT_LEN)));
    const auto& t = report->throttle;
    const Report throttle = build_pedal_channel_report(CHANNEL_THROTTLE, t.top_dz, t.bottom_dz, t.filter_level,
                                                       t.output_curve, t.max_force);
    EXPECT_EQ(to_hex(throttle), to_hex(hex_bytes("03 01 01 02 03 0A 0B 0C 0D 0E 0F", CONFIG_REPORT_LEN)));
}

TEST(HandbrakeSettingsResponse, DecodesAndChecksLength) {
    // ID 02, button trigger 5, bottom dead zone 6, filter 0x14 (20), a six-point curve 0..100,
    // then max_force 0x2D (45). Eleven bytes are needed, so ten fail.
    const auto bytes = hex_bytes("02 05 06 14 00 14 28 3C 50 64 2D");
    const auto config = decode_handbrake_settings(bytes);
    ASSERT_TRUE(config);
    EXPECT_EQ(to_debug_string(*config),
              "HandBrakeChannelConfig { max_force: 45, bottom_dz: 6, filter_level: 20, output_curve_preset: 0, "
              "output_curve: [0, 20, 40, 60, 80, 100], button_trigger: 5, display_points: None, animation_target: "
              "None, dragging_point_index: None }");
    EXPECT_FALSE(decode_handbrake_settings(std::span(bytes).first(10)));
    auto wrong_id = bytes;
    wrong_id[0] = 0x03;
    EXPECT_FALSE(decode_handbrake_settings(wrong_id));
}

TEST(SlotResponse, IsByteOneOfAResponse) {
    // The slot is byte 1 of a response with ID 02. Padding is ignored, and a one-byte response has
    // no slot.
    EXPECT_EQ(decode_slot_response(hex_bytes("02 07")), 7);
    EXPECT_EQ(decode_slot_response(hex_bytes("02 FF", 64)), 255);
    EXPECT_FALSE(decode_slot_response(hex_bytes("02")));
    EXPECT_FALSE(decode_slot_response(hex_bytes("01 07")));
}

TEST(LiveInput, PedalsNeedFifteenBytes) {
    // Six little-endian 16-bit levels follow the ID. The values end at byte 12, yet 15 bytes are
    // required, so 14 fail.
    const auto bytes = hex_bytes("01 01 00 02 00 03 00 04 00 05 00 FF FF 00 00");
    const auto levels = decode_pedals_input(bytes);
    ASSERT_TRUE(levels);
    EXPECT_EQ(*levels, (std::array<std::uint16_t, 6>{1, 2, 3, 4, 5, 65535}));
    EXPECT_FALSE(decode_pedals_input(std::span(bytes).first(14)));
}

TEST(LiveInput, HandbrakeSecondValueComesFirst) {
    // Byte 1 nonzero means pressed. Bytes 2–3 hold 0x1234 and bytes 4–5 hold 0x5678, which comes
    // first. A short report zero-fills what is missing, so 34 alone gives 0x34, and only an empty
    // one fails.
    auto input = decode_handbrake_input(hex_bytes("09 01 34 12 78 56"));
    ASSERT_TRUE(input);
    EXPECT_EQ(*input, (HandbrakeInput{{0x5678, 0x1234}, true}));
    // Three bytes are fresh input; the first value then reads 0.
    input = decode_handbrake_input(hex_bytes("00 00 34"));
    ASSERT_TRUE(input);
    EXPECT_EQ(*input, (HandbrakeInput{{0, 0x34}, false}));
    input = decode_handbrake_input(hex_bytes("01"));
    ASSERT_TRUE(input);
    EXPECT_EQ(*input, (HandbrakeInput{{0, 0}, false}));
    EXPECT_FALSE(decode_handbrake_input({}));
}

TEST(LiveInput, ButtonBoxIsOneLittleEndianWord) {
    // Byte 0 is skipped and up to four little-endian bytes follow, with missing bytes read as
    // zero. Only an empty report fails.
    EXPECT_EQ(decode_button_box_input(hex_bytes("AA 78 56 34 12")), 0x12345678u);
    EXPECT_EQ(decode_button_box_input(hex_bytes("AA 01")), 1u);
    EXPECT_EQ(decode_button_box_input(hex_bytes("AA")), 0u);
    EXPECT_FALSE(decode_button_box_input({}));
}

}  // namespace
}  // namespace quarven::testing
