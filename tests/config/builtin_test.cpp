/*
 * Checks the three built-in profile texts and the curve presets. The texts are checked first as
 * raw bytes: length, line count, line endings, trailing spaces and UTF-8. Each is then parsed, and
 * the record it gives is compared with the record default, field by field or as a whole. Every
 * parse is checked with ok() before value() is read, so a text that stops parsing ends the test
 * with the parser's own error message.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "config/builtin.hpp"
#include "config/text.hpp"
#include "config/toml_form.hpp"

using namespace quarven;

namespace {

// Counts only newline bytes. Every text is also checked to end in '\n', so this count equals the
// number of lines.
std::size_t count_lines(std::string_view text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// The linear curve: six points at steps of 20 from 0 to 100. Both the channel checks and preset 0
// compare against it.
const std::vector<std::uint32_t> kLinear{0, 20, 40, 60, 80, 100};

}  // namespace

TEST(BuiltinProfiles, ExactSizesAndLineEndings) {
    struct Case {
        std::string_view text;
        std::size_t bytes;
        std::size_t lines;
    };
    // Each case pairs a text with its expected byte length and line count; for example, the
    // handbrake text is 141 bytes over 7 lines.
    for (const Case& c : {Case{DEFAULT_PEDALS_PROFILE, 452, 21}, Case{DEFAULT_HANDBRAKE_PROFILE, 141, 7},
                          Case{DEFAULT_BUTTON_BOX_PROFILE, 556, 34}}) {
        EXPECT_EQ(c.text.size(), c.bytes);
        EXPECT_EQ(count_lines(c.text), c.lines);
        EXPECT_EQ(c.text.back(), '\n');
        // No CR byte anywhere, so every line ends in a bare LF.
        EXPECT_EQ(c.text.find('\r'), std::string_view::npos);
        // A space directly before any line break fails this check; other trailing whitespace, such
        // as a tab, is not looked for.
        EXPECT_EQ(c.text.find(" \n"), std::string_view::npos) << "no trailing spaces";
        EXPECT_TRUE(is_valid_utf8(c.text));
    }
    // Line 9 of the pedals text is the 96-character comment; the button box list is indented by four.
    const std::string_view comment =
        "# Brake usually has no TopDZ in this protocol, but we can store it for consistency or ignore it.\n";
    // The literal includes its newline, so 96 characters become 97 bytes.
    EXPECT_EQ(comment.size(), 97u);
    // Searching for the section header joined to the comment pins the comment to the line right
    // after "[brake]".
    EXPECT_NE(DEFAULT_PEDALS_PROFILE.find(std::string("[brake]\n").append(comment)), std::string_view::npos);
    // The prefix also pins the four-space indent of the list entries and the order of the first
    // two colours.
    EXPECT_TRUE(DEFAULT_BUTTON_BOX_PROFILE.starts_with(
        "[button_box]\nled_brightness = 100\ncolors = [\n    \"#FF00FF00\",\n    \"#FF0000FF\",\n"));
    EXPECT_TRUE(DEFAULT_BUTTON_BOX_PROFILE.ends_with("    \"#FFFF0000\"\n]\n"));
}

TEST(BuiltinProfiles, PedalsTextReadsWithBrakeTopDzZero) {
    const auto parsed = parse_pedals_config(DEFAULT_PEDALS_PROFILE);
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    const PedalsConfig& p = parsed.value();
    EXPECT_EQ(p.throttle.top_dz, 5u);
    EXPECT_EQ(p.clutch.top_dz, 5u);
    EXPECT_EQ(p.brake.top_dz, 0u);
    EXPECT_EQ(p.brake.max_force, std::optional<std::uint32_t>(60));
    EXPECT_FALSE(p.throttle.max_force.has_value());
    EXPECT_FALSE(p.clutch.max_force.has_value());
    for (const PedalChannelConfig* c : {&p.throttle, &p.brake, &p.clutch}) {
        EXPECT_EQ(c->output_curve, kLinear);
        EXPECT_EQ(c->output_curve_preset, 0u);
        EXPECT_EQ(c->bottom_dz, 5u);
        EXPECT_EQ(c->filter_level, 20u);
    }
    EXPECT_EQ(p.active_profile_name, "Default Profile");

    // The record default differs in the brake's top dead zone only.
    PedalsConfig d = pedals_config_default();
    // The parsed text and the record default differ here because the brake's top_dz is 0 in the
    // text and 5 in the default. Setting it to 0 makes them agree, which shows that no other
    // stored channel field differs.
    EXPECT_FALSE(same_stored_channels(p, d));
    d.brake.top_dz = 0;
    EXPECT_TRUE(same_stored_channels(p, d));
}

TEST(BuiltinProfiles, HandbrakeTextEqualsRecordDefault) {
    const auto parsed = parse_handbrake_config(DEFAULT_HANDBRAKE_PROFILE);
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    EXPECT_EQ(parsed.value(), handbrake_config_default());
}

TEST(BuiltinProfiles, ButtonBoxTextHasThirtyColours) {
    const auto parsed = parse_button_box_config(DEFAULT_BUTTON_BOX_PROFILE);
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    const ButtonBoxConfig& b = parsed.value();
    EXPECT_EQ(b.button_box.led_brightness, 100u);
    // Unlike the pedal text, the button box text leaves active_profile_name empty.
    EXPECT_EQ(b.active_profile_name, "");
    // Runs of (colour, count) in list order. The counts 1+2+5+5+4+6+1+6 add up to 30 entries.
    const std::vector<std::pair<std::string, int>> runs{{"#FF00FF00", 1}, {"#FF0000FF", 2}, {"#FFFF0000", 5},
                                                        {"#FF00FFFF", 5}, {"#FFADFF2F", 4}, {"#FFDC143C", 6},
                                                        {"#FF0000FF", 1}, {"#FFFF0000", 6}};
    std::vector<std::string> expected;
    // insert(end, n, colour) appends n copies of the colour, so the runs expand in order.
    for (const auto& [colour, n] : runs) expected.insert(expected.end(), n, colour);
    EXPECT_EQ(b.button_box.colors, expected);
    // Checks the run table itself: if its counts stopped adding up to 30, this fails even when the
    // parsed list matches the table.
    EXPECT_EQ(expected.size(), 30u);
}

TEST(CurvePresets, PointsAndOutOfRangeIndex) {
    EXPECT_EQ(curve_preset_points(0), kLinear);
    EXPECT_EQ(curve_preset_points(1), (std::vector<std::uint32_t>{0, 40, 70, 85, 95, 100}));
    EXPECT_EQ(curve_preset_points(2), (std::vector<std::uint32_t>{0, 5, 15, 30, 60, 100}));
    EXPECT_EQ(curve_preset_points(3), (std::vector<std::uint32_t>{0, 10, 30, 70, 90, 100}));
    EXPECT_EQ(curve_preset_points(4), (std::vector<std::uint32_t>{0, 25, 75, 30, 60, 100}));
    // A caller error, but never undefined behaviour: the linear curve comes back.
    for (const std::uint8_t bad : {std::uint8_t{5}, std::uint8_t{200}, std::uint8_t{255}}) {
        // Indexes 5, 200 and 255 are all past the five presets. Each one must give the same linear
        // points as preset 0.
        EXPECT_EQ(curve_preset_points(bad), kLinear);
    }
}
