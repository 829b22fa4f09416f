#pragma once
// Float-to-integer conversions of the controls. Every one saturates: a value that does not fit
// gives the nearest end of the target range and NaN gives 0, never undefined behaviour. And the
// one reader of numbers typed into the number fields.

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace quarven {

// Drops the fraction; NaN and negative values give 0, values of 2^32 or more give 4294967295.
constexpr std::uint32_t saturating_u32(double value) {
    if (!(value > 0.0)) return 0;  // NaN, zero and negatives
    if (value >= 4294967296.0) return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(value);
}

// Drops the fraction; NaN gives 0, values beyond the signed 32-bit range give its nearest end.
constexpr std::int32_t saturating_i32(double value) {
    if (value != value) return 0;
    if (value <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    if (value >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value);
}

// Rounds half away from zero, then converts as saturating_u32.
inline std::uint32_t rounded_u32(double value) { return saturating_u32(std::round(value)); }

// A decimal number as typed, the whole text and nothing else: an optional sign, digits with an
// optional fraction (".5" and "5." included) and an optional exponent ("2.5E-1"). No spaces, no
// hexadecimal, and no words: "inf", "infinity" and "nan" are not numbers. A number too large for
// a double gives the infinity of its sign, one too small gives zero (or the nearest subnormal).
std::optional<double> parse_decimal_number(std::string_view text);

}  // namespace quarven
