#pragma once
// The small widgets of the channel panels: the curve preset thumbnail of a channel's header,
// the "Max Force" row and the live input level bar.

#include <imgui.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "widgets/widget_support.hpp"

namespace quarven {

// ---- Curve preset thumbnail ---------------------------------------------------------------

inline constexpr float THUMBNAIL_SIZE = 30.0f;

// A 30 x 30 px square previewing curve preset `preset` (0 to 4); `selected` when the channel's
// preset number is preset + 1. The caller tests the result for a click.
Interaction curve_preset_thumbnail(std::uint8_t preset, bool selected);

// The preset's curve inside the square: the square shrunk by 6 px, value 100 at the top.
std::vector<ImVec2> thumbnail_points(std::uint8_t preset, const ImRect& square);

// Fill, outline and curve colours of a thumbnail.
struct ThumbnailColors {
    ImU32 fill;
    ImU32 outline;
    ImU32 curve;
};
ThumbnailColors thumbnail_colors(bool selected, bool hovered, bool dark);

// ---- Max force field ----------------------------------------------------------------------

inline constexpr float MAX_FORCE_MIN = 0.0f;
inline constexpr float MAX_FORCE_MAX = 200.0f;
inline constexpr float MAX_FORCE_FIELD_WIDTH = 50.0f;
inline constexpr float MAX_FORCE_FIELD_HEIGHT = 20.0f;

// The "Max Force" row: a badge, 8 px, and a 50 x 20 px number field in kilograms, pushed against
// the right edge of the current region. Dragging the field changes the value by 1 per pixel,
// limited to 0 to 200; a double click or a Ctrl+click opens it for typing, and a typed number is
// limited to the same range. A value outside the range is shown as it is and kept until the
// user drags or types.
void max_force_editor(float& value);

// Binds the field to the float: called with a new value it stores it (as a 32-bit float) and
// returns it; called without one it returns the current value.
std::function<double(std::optional<double>)> f32_value_accessor(float& value);

// The field's text: the number with at most two decimals (whole numbers without any), then "kg".
std::string max_force_text(float value);

// A number as a person types it: optional white space around a decimal number with an optional
// sign, fraction and exponent, optionally followed by the unit "kg". Nothing else: "+5" is 5,
// not 5 more, and "*2", "1/2" or "abc" are not numbers.
std::optional<double> parse_typed_number(std::string_view text);

// ---- Input level bar ----------------------------------------------------------------------

inline constexpr float LEVEL_BAR_HEIGHT = 10.0f;

// The header "Position" with the first reading's percentage, and a 10 px bar filled to the first
// reading with the second reading as a half-height red bar over it. Both readings are fractions
// of full scale, limited to 0 to 1. Senses hover only.
Interaction input_level_bar(float first, float second);

// The header row of the bar.
void input_level_header(ImU32 title_color, ImU32 value_color, float first);

// The percentage text of a reading: limited to 0 to 1, times 100, no decimals, exact halves to
// the even neighbour ("12%" for 0.125).
std::string input_level_text(float first);

// The widths of the two fills on a bar of the given width; the second only when wider than 1 px.
struct LevelBarGeometry {
    float first_width = 0.0f;
    std::optional<float> second_width;
};
LevelBarGeometry input_level_geometry(float first, float second, float bar_width);

}  // namespace quarven
