#pragma once
// The HID reports written to the pedal set, the handbrake and the button box, and the USB ids
// they are recognised by. Byte 0 of every report is the HID report ID; every byte not set here
// is 0, and a record field that goes into one byte is written as its low 8 bits (300 becomes 44).

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "config/records.hpp"

namespace quarven {

using Report = std::vector<std::uint8_t>;

// Report IDs: the program writes 0x03, the devices answer configuration requests with 0x02.
inline constexpr std::uint8_t HOST_REPORT_ID = 0x03;
inline constexpr std::uint8_t DEVICE_REPORT_ID = 0x02;

// Reports the worker builds are 64 bytes; the configuration and commit reports the pages
// build are 53 bytes. Input is read into a 64-byte buffer.
inline constexpr std::size_t REPORT_LEN = 64;
inline constexpr std::size_t CONFIG_REPORT_LEN = 53;

// Command bytes (byte 1, and byte 2 where a second byte follows).
inline constexpr std::uint8_t CMD_HANDBRAKE_CONFIG = 0x02;
inline constexpr std::uint8_t CMD_READ_CONFIG = 0x04;
inline constexpr std::uint8_t CMD_COMMIT = 0x05;
inline constexpr std::array<std::uint8_t, 2> CMD_CALIBRATE{0x07, 0x07};
inline constexpr std::uint8_t CMD_LED_BANK_1 = 0x03;
inline constexpr std::uint8_t CMD_LED_BANK_2 = 0x04;
inline constexpr std::uint8_t CMD_LED_BANK_3 = 0x05;
inline constexpr std::array<std::uint8_t, 2> CMD_BUTTON_BOX_READ{0x01, 0x52};  // 'R'
inline constexpr std::array<std::uint8_t, 2> CMD_BUTTON_BOX_SAVE{0x02, 0x53};  // 'S', then the slot

// Byte 1 of a pedal channel report.
inline constexpr std::uint8_t CHANNEL_THROTTLE = 1;
inline constexpr std::uint8_t CHANNEL_BRAKE = 2;
inline constexpr std::uint8_t CHANNEL_CLUTCH = 3;

inline constexpr std::size_t LED_COUNT = 29;
inline constexpr std::size_t CURVE_POINTS_SENT = 6;
// The brake's maximum force travels in units of 1/300 kg.
inline constexpr std::uint32_t MAX_FORCE_SCALE = 300;

struct UsbId {
    std::uint16_t vendor_id;
    std::uint16_t product_id;
    bool operator==(const UsbId&) const = default;
};

// Scanned in this order. Product 0x5402 is the handbrake under vendor 0x5479 and the button box
// under vendor 0x5487.
inline constexpr std::array<UsbId, 3> PEDALS_USB_IDS{{{0x5487, 0x5401}, {0x5479, 0x5401}, {0x0001, 0x07E7}}};
inline constexpr std::array<UsbId, 3> HANDBRAKE_USB_IDS{{{0x0002, 0x07E7}, {0x5479, 0x5402}, {0x5487, 0x5403}}};
inline constexpr std::array<UsbId, 2> BUTTON_BOX_USB_IDS{{{0x5479, 0x5403}, {0x5487, 0x5402}}};

// One pedal channel's configuration report, 53 bytes. The brake (channel 2) carries no top dead
// zone and, after its curve, the maximum force × 300 as 16 bits little-endian (0 when absent);
// the other channels carry the top dead zone and no force. At most six curve points are sent;
// a shorter curve moves the following bytes forward.
Report build_pedal_channel_report(std::uint8_t channel, std::uint32_t top_dz, std::uint32_t bottom_dz,
                                  std::uint32_t filter_level, std::span<const std::uint32_t> curve,
                                  std::optional<std::uint32_t> max_force);

// The handbrake's configuration report, 53 bytes; the force is one unscaled byte after the curve.
Report build_handbrake_report(std::uint32_t button_trigger, std::uint32_t bottom_dz, std::uint32_t filter_level,
                              std::span<const std::uint32_t> curve, std::uint32_t max_force);

// The three LED reports (banks 1, 2, 3; 64 bytes each) for any number of colours: missing LEDs
// are black, colours after the 29th are ignored.
std::array<Report, 3> build_led_reports(std::span<const Rgb> colors);

// The fixed reports.
Report build_commit_report();                          // 53 bytes: 03 05, sent after the configuration reports
Report build_settings_request();                       // 64 bytes: 03 04
Report build_slot_request();                           // 64 bytes: 03 01 52
Report build_start_calibration_report();               // 64 bytes: 03 07 07
Report build_stop_calibration_report();                // 64 bytes: 03 05
Report build_store_to_slot_report(std::uint8_t slot);  // 64 bytes: 03 02 53 slot

}  // namespace quarven
