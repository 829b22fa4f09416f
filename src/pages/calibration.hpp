#pragma once
// The calibration window: the contents of the modal dialog that starts and finishes the
// calibration of the pedal set or the handbrake and shows the live readings with their peaks.
// It sends nothing itself: its buttons set flags that the frame update acts on.

#include <imgui.h>

#include <cstdint>

#include "usb/device_state.hpp"

namespace quarven {

struct CalibrationProgress {
    bool started = false;
    std::uint16_t throttle_peak = 0;
    std::uint16_t brake_peak = 0;
    std::uint16_t clutch_peak = 0;
    std::uint16_t handbrake_peak = 0;

    bool operator==(const CalibrationProgress&) const = default;
};

// Geometry of the window's contents.
inline constexpr float CALIBRATION_MIN_WIDTH = 500.0f;
inline constexpr float CALIBRATION_MIN_HEIGHT = 300.0f;
inline constexpr float CALIBRATION_BAR_WIDTH = 300.0f;
inline constexpr float CALIBRATION_BAR_HEIGHT = 8.0f;
inline constexpr float CALIBRATION_ROW_LEAD = 20.0f;     // space before a row's name
inline constexpr float CALIBRATION_NAME_WIDTH = 120.0f;  // the name's cell
inline constexpr float CALIBRATION_VALUE_GAP = 10.0f;    // before the value, and after it
// The widest live value, whose width every row reserves.
inline constexpr const char* CALIBRATION_WIDEST_VALUE = "65535";

// Fills the dialog's content area for one frame. `device` is a copy of calibration_device
// (0 pedal set, 1 handbrake, 2 none). Sets start_requested on "Start Calibration",
// finish_requested on "Finish", and clears show_calibration on "Close". While progress.started
// it raises the peaks of the device's channels to their live values before drawing them. The
// window's colour changes stay inside the window. The caller holds the state's read lock.
void calibration_window(ImU32 background, ImU32 accent, ImU32 text, CalibrationProgress& progress, std::uint8_t device,
                        bool& start_requested, const SharedDeviceState& device_state, bool& finish_requested,
                        bool& show_calibration);

// The started state's heading row: 20 px of space, then "Calibrate" at 20 px in `text`.
void calibration_heading(ImU32 text);

// One channel row: name, a 300 x 8 bar with the level and a peak marker, and the live value.
void calibration_channel_row(const char* name, std::uint16_t value, std::uint16_t peak, ImU32 color);
void calibration_channel_row_contents(const char* name, std::uint16_t value, std::uint16_t peak, ImU32 color);
// A row's width, the same for every value.
float calibration_row_width();

// The buttons as last drawn, in screen coordinates (empty when not drawn in the last call).
// For tests that click them.
enum class CalibrationButton { Start, Close, Finish };
struct ScreenRect {
    ImVec2 min;
    ImVec2 max;
    ImVec2 center() const { return ImVec2((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f); }
    bool empty() const { return max.x <= min.x || max.y <= min.y; }
};
ScreenRect calibration_button_rect(CalibrationButton button);

}  // namespace quarven
