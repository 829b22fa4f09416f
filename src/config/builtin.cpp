/*
 * Keeps the built-in profile texts for the pedal set, the handbrake and the button box as raw
 * string literals, beside the table of output curve presets. curve_preset_points copies one row of
 * that table into a vector.
 */
#include "config/builtin.hpp"

namespace quarven {

// The texts are byte-exact: every line ends with one line feed, the button box text is written
// unchanged as "255-Default.toml".

const std::string_view DEFAULT_PEDALS_PROFILE =
    R"([throttle]
top_dz = 5
bottom_dz = 5
filter_level = 20
output_curve_preset = 0
output_curve = [0, 20, 40, 60, 80, 100]

[brake]
# Brake usually has no TopDZ in this protocol, but we can store it for consistency or ignore it.
bottom_dz = 5
filter_level = 20
max_force = 60
output_curve_preset = 0
output_curve = [0, 20, 40, 60, 80, 100]

[clutch]
top_dz = 5
bottom_dz = 5
filter_level = 20
output_curve_preset = 0
output_curve = [0, 20, 40, 60, 80, 100]
)";

// The handbrake text has max_force and button_trigger next to the usual channel keys, and has no
// top_dz.
const std::string_view DEFAULT_HANDBRAKE_PROFILE =
    R"([handbrake]
max_force = 5
bottom_dz = 5
filter_level = 20
output_curve_preset = 0
output_curve = [0, 20, 40, 60, 80, 100]
button_trigger = 5
)";

// The colors list holds thirty entries. button_box_state_or_default also builds thirty colours
// when parsing fails.
const std::string_view DEFAULT_BUTTON_BOX_PROFILE =
    R"([button_box]
led_brightness = 100
colors = [
    "#FF00FF00",
    "#FF0000FF",
    "#FF0000FF",
    "#FFFF0000",
    "#FFFF0000",
    "#FFFF0000",
    "#FFFF0000",
    "#FFFF0000",
    "#FF00FFFF",
    "#FF00FFFF",
    "#FF00FFFF",
    "#FF00FFFF",
    "#FF00FFFF",
    "#FFADFF2F",
    "#FFADFF2F",
    "#FFADFF2F",
    "#FFADFF2F",
    "#FFDC143C",
    "#FFDC143C",
    "#FFDC143C",
    "#FFDC143C",
    "#FFDC143C",
    "#FFDC143C",
    "#FF0000FF",
    "#FFFF0000",
    "#FFFF0000",
    "#FFFF0000",
    "#FFFF0000",
    "#FFFF0000",
    "#FFFF0000"
]
)";

// Every row has six points and runs from 0 to 100. Row 0 is the same curve as the output_curve
// lines in the texts above.
const std::uint32_t CURVE_PRESETS[CURVE_PRESET_COUNT][6] = {
    {0, 20, 40, 60, 80, 100}, {0, 40, 70, 85, 95, 100}, {0, 5, 15, 30, 60, 100},
    {0, 10, 30, 70, 90, 100}, {0, 25, 75, 30, 60, 100},  // falls in the middle on purpose
};

std::vector<std::uint32_t> curve_preset_points(std::uint8_t index) {
    // The index is unsigned, so only values of 5 or more fall back. For example, index 7 reads row
    // 0.
    const auto& row = CURVE_PRESETS[index < CURVE_PRESET_COUNT ? index : 0];
    // The caller gets its own copy and can change it without touching the shared table.
    return std::vector<std::uint32_t>(std::begin(row), std::end(row));
}

}  // namespace quarven
