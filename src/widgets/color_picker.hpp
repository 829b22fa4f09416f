#pragma once
// The colour picker: a hue ring around a saturation/value square, the red, green and blue
// fields and the hexadecimal field, and optionally the "Set All LEDs" check box.
//
// The wheel works in HSV over linear light: the sRGB bytes are decoded, turned into HSV, and
// results are encoded back to bytes. Every part edits the same colour in place, in the order
// the parts are drawn, so an edit in the wheel already shows in the fields below it.

#include <imgui.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "config/records.hpp"

namespace quarven {

// ---- Colour maths --------------------------------------------------------------------------

struct Hsv {
    float h = 0;  // 0 <= h < 1
    float s = 0;
    float v = 0;
};

struct LinearRgb {
    float r = 0, g = 0, b = 0;
};

// The sRGB transfer function: byte to linear light and back (rounded, limited to 0..255).
float srgb_decode(std::uint8_t c);
std::uint8_t srgb_encode(float linear);

Hsv hsv_from_linear(LinearRgb c);
LinearRgb linear_from_hsv(Hsv hsv);

// Bytes to HSV over linear light, and back.
Hsv hsv_from_rgb(const Rgb& color);
Rgb rgb_from_hsv(Hsv hsv);

// ---- Wheel geometry ------------------------------------------------------------------------

inline constexpr float WHEEL_SIZE = 210.0f;
inline constexpr float WHEEL_RING_OUTER = 105.0f;
inline constexpr float WHEEL_RING_INNER = 75.0f;
inline constexpr int WHEEL_RING_SEGMENTS = 64;
inline constexpr float WHEEL_HUE_ZONE = 73.0f;  // farther than this from the centre picks the hue
inline constexpr float WHEEL_SQUARE_HALF = 42.42f;
inline constexpr float WHEEL_SQUARE_SIDE = 2.0f * WHEEL_SQUARE_HALF;
inline constexpr int WHEEL_SQUARE_CELLS = 16;
inline constexpr float WHEEL_MARKER_RADIUS = 5.0f;
inline constexpr float WHEEL_HUE_MARKER_DISTANCE = 92.5f;

// The HSV a pointer at p selects on the wheel centred at c, starting from hsv: the ring sets the
// hue, anywhere else sets saturation and value from the nearest point of the square.
Hsv wheel_apply(ImVec2 p, ImVec2 c, Hsv hsv);
ImVec2 hue_marker_position(ImVec2 c, float h);
ImVec2 sv_marker_position(ImVec2 c, float s, float v);

// ---- Text of the fields --------------------------------------------------------------------

// "#" and the three bytes as upper-case hexadecimal digits: "#9400D3".
std::string hex_field_text(const Rgb& color);
// Reads the hexadecimal field back (see the field's rules in color_picker.cpp).
Rgb parse_hex_field(std::string_view text);

// A channel field's get-and-set: a new value is limited to 0..255, truncated, stored and
// returned; without one the byte is returned.
double u8_value_accessor(std::uint8_t& byte, std::optional<double> new_value);
// The number with no decimals, rounded to nearest with halves to even.
std::string channel_value_formatter(double value);
// A decimal floating-point number (sign and exponent allowed, no surrounding spaces, no words
// such as "inf" or "nan"): parse_decimal_number. Nothing when the text does not read.
std::optional<double> channel_value_parser(std::string_view text);

// ---- Widgets -------------------------------------------------------------------------------

// The whole picker. all_leds, when given, adds the "Set All LEDs" row.
void color_picker(Rgb& color, bool* all_leds = nullptr);
// The 210 x 210 wheel alone (the picker's first part).
void color_wheel(Rgb& color);
// The grid of the R, G, B and Hex rows (column spacing 4, row spacing 8).
void color_value_grid(Rgb& color);
// The grid's four rows.
void color_value_rows(Rgb& color);
// One channel field: 0 red, 1 green, 2 blue; any other index throws std::out_of_range.
void rgb_channel_drag(Rgb& color, int channel);
// The "Set All LEDs" label and an 18 px check box on the flag.
void set_all_leds_checkbox(bool& flag);

}  // namespace quarven
