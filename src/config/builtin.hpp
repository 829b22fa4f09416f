#pragma once
// The built-in profile texts ("Default Profile" of each kind) and the five curve presets.

#include <cstdint>
#include <string_view>
#include <vector>

namespace quarven {

extern const std::string_view DEFAULT_PEDALS_PROFILE;      // 452 bytes
extern const std::string_view DEFAULT_HANDBRAKE_PROFILE;   // 141 bytes
extern const std::string_view DEFAULT_BUTTON_BOX_PROFILE;  // 556 bytes

inline constexpr std::size_t CURVE_PRESET_COUNT = 5;
extern const std::uint32_t CURVE_PRESETS[CURVE_PRESET_COUNT][6];

// The six points of preset `index` (0 to 4). An index outside that range gives the linear
// preset 0 rather than undefined behaviour.
std::vector<std::uint32_t> curve_preset_points(std::uint8_t index);

}  // namespace quarven
