#pragma once
// Colour texts ("#AARRGGBB" or "#RRGGBB") to the red, green, blue triples the button box LEDs take.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/records.hpp"

namespace quarven {

// Leading "#"s are dropped; 6 bytes are RRGGBB, 8 bytes AARRGGBB (alpha ignored); any other
// length is black. A pair that is not hexadecimal gives 0 for its channel ("+F" reads as 15).
// Never fails.
Rgb hex_to_rgb(std::string_view text);

// One triple per text, in order, each channel scaled by brightness / 100 (in float), limited
// to 0..255 and truncated: 100 keeps the colours, 50 turns 255 into 127, 200 saturates.
std::vector<Rgb> led_colors_from_profile(std::span<const std::string> colors, std::uint32_t led_brightness);

}  // namespace quarven
