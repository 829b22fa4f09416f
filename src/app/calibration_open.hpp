#pragma once
// The "Calibrate" callbacks of the pedals and handbrake toolbars: they open the calibration
// window for their device.

#include <cstdint>
#include <functional>

namespace quarven {

// Sets show_calibration to true and calibration_device to 0 (pedal set) when called. Both
// references must outlive the callback (they are fields of the application object).
std::function<void()> open_pedals_calibration(bool& show_calibration, std::uint8_t& calibration_device);

// The same for the handbrake: calibration_device 1.
std::function<void()> open_handbrake_calibration(bool& show_calibration, std::uint8_t& calibration_device);

}  // namespace quarven
