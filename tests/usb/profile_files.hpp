/*
 * Builds the text of profile files for the device link tests. Small structs hold one device's
 * settings with default values. Inline functions turn them into bracketed table sections made of
 * "key = value" lines. pedals_profile_text joins the throttle, brake and clutch sections with
 * blank lines, while the handbrake and button box builders each write a single section.
 */
#pragma once
// Profile texts for the device link tests.

#include <cstdint>
#include <string>
#include <vector>

namespace quarven::testing {

// Renders the numbers as a bracketed, comma-separated list, so {0, 20} gives "[0, 20]" and an
// empty vector gives "[]".
inline std::string curve_text(const std::vector<std::uint32_t>& curve) {
    std::string s = "[";
    for (std::size_t i = 0; i < curve.size(); ++i) s += (i ? ", " : "") + std::to_string(curve[i]);
    return s + "]";
}

// Every field except max_force has a default, so a test changes only the values it cares about.
struct PedalChannelText {
    std::uint32_t top_dz = 5, bottom_dz = 5, filter_level = 20;
    std::optional<std::uint32_t> max_force;
    std::uint32_t preset = 0;
    std::vector<std::uint32_t> curve{0, 20, 40, 60, 80, 100};
};

inline std::string pedal_channel_text(const char* table, const PedalChannelText& c) {
    std::string s = std::string("[") + table + "]\n";
    s += "top_dz = " + std::to_string(c.top_dz) + "\n";
    s += "bottom_dz = " + std::to_string(c.bottom_dz) + "\n";
    s += "filter_level = " + std::to_string(c.filter_level) + "\n";
    // The max_force line is written only when a value is set, so a profile can leave that key out
    // entirely.
    if (c.max_force) s += "max_force = " + std::to_string(*c.max_force) + "\n";
    s += "output_curve_preset = " + std::to_string(c.preset) + "\n";
    s += "output_curve = " + curve_text(c.curve) + "\n";
    return s;
}

inline std::string pedals_profile_text(const PedalChannelText& throttle, const PedalChannelText& brake,
                                       const PedalChannelText& clutch) {
    // The three sections are joined by an empty line; each section already ends in a newline.
    return pedal_channel_text("throttle", throttle) + "\n" + pedal_channel_text("brake", brake) + "\n" +
           pedal_channel_text("clutch", clutch);
}

struct HandbrakeText {
    std::uint32_t max_force = 5, bottom_dz = 5, filter_level = 20, preset = 0;
    std::vector<std::uint32_t> curve{0, 20, 40, 60, 80, 100};
    std::uint32_t button_trigger = 5;
};

inline std::string handbrake_profile_text(const HandbrakeText& h) {
    return "[handbrake]\nmax_force = " + std::to_string(h.max_force) + "\nbottom_dz = " + std::to_string(h.bottom_dz) +
           "\nfilter_level = " + std::to_string(h.filter_level) +
           "\noutput_curve_preset = " + std::to_string(h.preset) + "\noutput_curve = " + curve_text(h.curve) +
           "\nbutton_trigger = " + std::to_string(h.button_trigger) + "\n";
}

// Each colour is written as a quoted string, so {"red", "blue"} gives colors = ["red", "blue"].
inline std::string button_box_profile_text(std::uint32_t brightness, const std::vector<std::string>& colors) {
    std::string s = "[button_box]\nled_brightness = " + std::to_string(brightness) + "\ncolors = [";
    for (std::size_t i = 0; i < colors.size(); ++i) s += (i ? ", \"" : "\"") + colors[i] + "\"";
    return s + "]\n";
}

}  // namespace quarven::testing
