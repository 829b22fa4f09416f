#pragma once
// The body of the handbrake page: one framed column, "Handbrake", as wide as one pedal column,
// with the curve preset thumbnails, the curve graph, "Max Force", "Bottom Deadzone",
// "Accuracy Levels", "Trigger Point" (its knob orange while the handbrake's button is pressed)
// and the live input bar. It edits the channel in place and keeps nothing of its own.

#include <imgui.h>

#include <string_view>

#include "config/records.hpp"
#include "usb/device_state.hpp"

namespace quarven {

// The "Trigger Point" knob while the handbrake's button is pressed.
inline constexpr ImU32 TRIGGER_PRESSED_KNOB = IM_COL32(255, 140, 0, 255);

void handbrake_panel(const HandbrakeStatus& status, HandBrakeChannelConfig& channel);

void handbrake_panel_header(std::string_view title, ImU32 title_color, HandBrakeChannelConfig& channel);

}  // namespace quarven
