// Byte-exact tests of the report builders and the fixed reports.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "byte_helpers.hpp"
#include "usb/device/reports.hpp"

namespace quarven::testing {
namespace {

// Six evenly spaced points; most cases use them so that only the field under test changes.
const std::vector<std::uint32_t> kLinear{0, 20, 40, 60, 80, 100};

struct PedalCase {
    const char* what;
    std::uint8_t channel;
    std::uint32_t top_dz, bottom_dz, filter_level;
    std::vector<std::uint32_t> curve;
    std::optional<std::uint32_t> max_force;
    // Hex text of the report's leading bytes; hex_bytes pads it with zeros to CONFIG_REPORT_LEN.
    const char* expected;  // then zeros up to 53 bytes
};

TEST(PedalChannelReport, MatchesTheLayoutOfEachChannel) {
    // Layouts: throttle, clutch and unknown channels send 03, channel, top_dz, bottom_dz, filter,
    // curve. Brake drops top_dz and appends the force in kg × 300 as little-endian 16 bits. For 60
    // kg that is 18000 = 0x4650, giving "50 46". For 218 kg it is 65400 = 0xFF78, the largest
    // value that fits. For 219 kg it is 65700 = 0x100A4, which keeps A4 00.
    const std::vector<PedalCase> cases{
        {"throttle", CHANNEL_THROTTLE, 3, 97, 20, kLinear, std::nullopt, "03 01 03 61 14 00 14 28 3C 50 64"},
        {"clutch ignores max_force", CHANNEL_CLUTCH, 1, 2, 3, kLinear, 60, "03 03 01 02 03 00 14 28 3C 50 64"},
        {"brake with 60 kg", CHANNEL_BRAKE, 0, 5, 20, kLinear, 60, "03 02 05 14 00 14 28 3C 50 64 50 46"},
        {"brake ignores top_dz", CHANNEL_BRAKE, 77, 5, 20, kLinear, 60, "03 02 05 14 00 14 28 3C 50 64 50 46"},
        {"brake without force", CHANNEL_BRAKE, 0, 5, 20, kLinear, std::nullopt, "03 02 05 14 00 14 28 3C 50 64 00 00"},
        {"brake 218 kg is the largest that fits", CHANNEL_BRAKE, 0, 0, 0, kLinear, 218,
         "03 02 00 00 00 14 28 3C 50 64 78 FF"},
        {"brake 219 kg wraps to 164", CHANNEL_BRAKE, 0, 0, 0, kLinear, 219, "03 02 00 00 00 14 28 3C 50 64 A4 00"},
        // 4294967295 × 300 = 1288490188500 = 0x12B_FFFF_FED4: low 16 bits D4 FE.
        {"brake huge force does not overflow", CHANNEL_BRAKE, 0, 0, 0, kLinear, 4294967295u,
         "03 02 00 00 00 14 28 3C 50 64 D4 FE"},
        {"fields keep their low 8 bits",
         CHANNEL_THROTTLE,
         300,
         256,
         511,
         {300, 1000, 40, 60, 80, 100},
         std::nullopt,
         "03 01 2C 00 FF 2C E8 28 3C 50 64"},
        {"only six curve points are sent",
         CHANNEL_THROTTLE,
         1,
         2,
         3,
         {10, 20, 30, 40, 50, 60, 70, 80},
         std::nullopt,
         "03 01 01 02 03 0A 14 1E 28 32 3C"},
        {"short curve moves the brake force", CHANNEL_BRAKE, 0, 5, 20, {10, 90}, 60, "03 02 05 14 0A 5A 50 46"},
        {"empty curve", CHANNEL_BRAKE, 0, 5, 20, {}, 1, "03 02 05 14 2C 01"},
        {"unknown channel uses the throttle layout", 9, 1, 2, 3, kLinear, 60, "03 09 01 02 03 00 14 28 3C 50 64"},
    };
    // Each case is labelled with its name, so a failure names the case that broke.
    for (const auto& c : cases) {
        const Report r =
            build_pedal_channel_report(c.channel, c.top_dz, c.bottom_dz, c.filter_level, c.curve, c.max_force);
        EXPECT_EQ(to_hex(r), to_hex(hex_bytes(c.expected, CONFIG_REPORT_LEN))) << c.what;
    }
}

// Handbrake layout: 03 02, trigger, bottom_dz, filter, then up to six curve points, then the force
// as one unscaled byte. For example, 300 keeps 0x2C.
TEST(HandbrakeReport, PutsTheUnscaledForceAfterTheCurve) {
    struct Case {
        const char* what;
        std::uint32_t trigger, bottom_dz, filter_level;
        std::vector<std::uint32_t> curve;
        std::uint32_t max_force;
        const char* expected;
    };
    const std::vector<Case> cases{
        {"defaults", 5, 5, 20, kLinear, 5, "03 02 05 05 14 00 14 28 3C 50 64 05"},
        {"force is one byte, low 8 bits", 1, 2, 3, kLinear, 300, "03 02 01 02 03 00 14 28 3C 50 64 2C"},
        {"short curve", 1, 2, 3, {7}, 9, "03 02 01 02 03 07 09"},
        {"long curve", 1, 2, 3, {1, 2, 3, 4, 5, 6, 7}, 9, "03 02 01 02 03 01 02 03 04 05 06 09"},
    };
    // The short and long curve cases show that the force byte follows the last curve point
    // actually sent.
    for (const auto& c : cases) {
        const Report r = build_handbrake_report(c.trigger, c.bottom_dz, c.filter_level, c.curve, c.max_force);
        EXPECT_EQ(to_hex(r), to_hex(hex_bytes(c.expected, CONFIG_REPORT_LEN))) << c.what;
    }
}

// Thirty colours are built with distinct channel values (i+1, 100+i, 200+i), so any misplaced byte
// shows up in the comparison.
TEST(LedReports, SpreadTwentyNineLedsOverThreeBanks) {
    std::vector<Rgb> colors;
    for (std::uint8_t i = 0; i < 30; ++i)
        colors.push_back(
            {static_cast<std::uint8_t>(i + 1), static_cast<std::uint8_t>(100 + i), static_cast<std::uint8_t>(200 + i)});
    const auto reports = build_led_reports(colors);
    const std::uint8_t commands[3] = {0x03, 0x04, 0x05};
    const std::size_t first[3] = {0, 10, 20};
    // Banks hold 10, 10 and 9 LEDs, which is 29 in total, so the 30th colour is dropped.
    const std::size_t count[3] = {10, 10, 9};
    for (std::size_t b = 0; b < 3; ++b) {
        std::vector<std::uint8_t> expected(REPORT_LEN, 0);
        // Each bank report starts with 03 followed by its own command byte (03, 04 or 05), then
        // RGB triples from byte 2.
        expected[0] = 0x03;
        expected[1] = commands[b];
        for (std::size_t k = 0; k < count[b]; ++k)
            for (std::size_t c = 0; c < 3; ++c) expected[2 + 3 * k + c] = colors[first[b] + k][c];
        EXPECT_EQ(to_hex(reports[b]), to_hex(expected)) << "bank " << b + 1;
    }
    // LED 30 is never sent: bank 3 ends at byte 28.
    EXPECT_EQ(reports[2][28], colors[28][2]);
    // Nine triples fill bytes 2 to 28, so byte 29 stays zero.
    EXPECT_EQ(reports[2][29], 0);
}

// An empty list and 29 black colours give the same reports: the header bytes followed by zeros.
TEST(LedReports, MissingColoursAreBlack) {
    for (const auto& reports : {build_led_reports({}), build_led_reports(std::vector<Rgb>(29, Rgb{0, 0, 0}))}) {
        EXPECT_EQ(to_hex(reports[0]), to_hex(hex_bytes("03 03", REPORT_LEN)));
        EXPECT_EQ(to_hex(reports[1]), to_hex(hex_bytes("03 04", REPORT_LEN)));
        EXPECT_EQ(to_hex(reports[2]), to_hex(hex_bytes("03 05", REPORT_LEN)));
    }
    const std::vector<Rgb> two{{255, 0, 0}, {1, 2, 3}};
    // Two colours fill only the start of bank 1; bank 2 gets no colours and stays header-only.
    const auto reports = build_led_reports(two);
    EXPECT_EQ(to_hex(reports[0]), to_hex(hex_bytes("03 03 FF 00 00 01 02 03", REPORT_LEN)));
    EXPECT_EQ(to_hex(reports[1]), to_hex(hex_bytes("03 04", REPORT_LEN)));
}

// The commit report is 53 bytes long and the requests are 64. The slot number is copied as one
// byte, so 255 gives FF.
TEST(FixedReports, HaveTheirBytesAndLengths) {
    EXPECT_EQ(to_hex(build_commit_report()), to_hex(hex_bytes("03 05", 53)));
    EXPECT_EQ(to_hex(build_settings_request()), to_hex(hex_bytes("03 04", 64)));
    EXPECT_EQ(to_hex(build_slot_request()), to_hex(hex_bytes("03 01 52", 64)));
    EXPECT_EQ(to_hex(build_start_calibration_report()), to_hex(hex_bytes("03 07 07", 64)));
    EXPECT_EQ(to_hex(build_stop_calibration_report()), to_hex(hex_bytes("03 05", 64)));
    EXPECT_EQ(to_hex(build_store_to_slot_report(3)), to_hex(hex_bytes("03 02 53 03", 64)));
    EXPECT_EQ(to_hex(build_store_to_slot_report(255)), to_hex(hex_bytes("03 02 53 FF", 64)));
}

// The order of each table is checked as well as its contents.
TEST(UsbIds, TablesHoldTheKnownPairsInScanOrder) {
    EXPECT_EQ(PEDALS_USB_IDS[0], (UsbId{0x5487, 0x5401}));
    EXPECT_EQ(PEDALS_USB_IDS[1], (UsbId{0x5479, 0x5401}));
    EXPECT_EQ(PEDALS_USB_IDS[2], (UsbId{0x0001, 0x07E7}));
    EXPECT_EQ(HANDBRAKE_USB_IDS[0], (UsbId{0x0002, 0x07E7}));
    EXPECT_EQ(HANDBRAKE_USB_IDS[1], (UsbId{0x5479, 0x5402}));
    EXPECT_EQ(HANDBRAKE_USB_IDS[2], (UsbId{0x5487, 0x5403}));
    EXPECT_EQ(BUTTON_BOX_USB_IDS[0], (UsbId{0x5479, 0x5403}));
    EXPECT_EQ(BUTTON_BOX_USB_IDS[1], (UsbId{0x5487, 0x5402}));
}

}  // namespace
}  // namespace quarven::testing
