/*
 * Turns colour texts into red, green, blue triples and scales them by an LED brightness
 * percentage. `hex_to_rgb` strips the leading "#"s, picks the six digits after any alpha pair and
 * reads each channel through `hex_pair` and `hex_digit`. `led_colors_from_profile` then applies it
 * to each text in turn and scales every channel.
 */
#include "usb/colors.hpp"

#include <algorithm>
#include <optional>

namespace quarven {

namespace {

std::optional<std::uint8_t> hex_digit(char c) {
    if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
    return std::nullopt;
}

// Two bytes as an unsigned hexadecimal number; an explicit "+" sign before one digit is allowed.
std::uint8_t hex_pair(std::string_view pair) {
    // Only the second byte is read here, so "+G" gives 0 like any other non-hexadecimal pair.
    if (pair[0] == '+') return hex_digit(pair[1]).value_or(0);
    const auto hi = hex_digit(pair[0]);
    const auto lo = hex_digit(pair[1]);
    // One bad digit zeroes the whole channel: "G0" gives 0, not 0 from G and 0 from 0.
    if (!hi || !lo) return 0;
    return static_cast<std::uint8_t>(*hi * 16 + *lo);
}

}  // namespace

Rgb hex_to_rgb(std::string_view text) {
    const std::size_t first = text.find_first_not_of('#');
    // A text of only "#"s leaves npos, which empties the text; length 0 then falls through to
    // black.
    text.remove_prefix(first == std::string_view::npos ? text.size() : first);
    std::size_t offset = 0;
    if (text.size() == 8) {
        // With 8 digits the first pair is skipped: "80FF8000" reads FF, 80 and 00.
        offset = 2;  // alpha is ignored
    } else if (text.size() != 6) {
        return {0, 0, 0};
    }
    return {hex_pair(text.substr(offset, 2)), hex_pair(text.substr(offset + 2, 2)),
            hex_pair(text.substr(offset + 4, 2))};
}

std::vector<Rgb> led_colors_from_profile(std::span<const std::string> colors, std::uint32_t led_brightness) {
    const float factor = static_cast<float>(led_brightness) / 100.0f;
    std::vector<Rgb> out;
    out.reserve(colors.size());
    for (const std::string& text : colors) {
        const Rgb rgb = hex_to_rgb(text);
        Rgb scaled{};
        for (std::size_t c = 0; c < 3; ++c) {
            // Brightness 0 gives black; 200 with brightness 200 gives 400, clamped to 255 before
            // the cast so it cannot wrap.
            const float v = std::clamp(static_cast<float>(rgb[c]) * factor, 0.0f, 255.0f);
            scaled[c] = static_cast<std::uint8_t>(v);
        }
        out.push_back(scaled);
    }
    return out;
}

}  // namespace quarven
