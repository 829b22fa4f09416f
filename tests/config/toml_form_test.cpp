/*
 * Checks the TOML reading and writing of the pedals, handbrake, button box and settings records.
 * It covers exact writer output and key order, round trips of each stored field, defaults for
 * absent keys, ignored unknown keys, other TOML spellings, and failures on wrong types, ranges or
 * syntax. It also checks the field named in error messages, a positional array form of each
 * record, the theme forms and a depth limit on nesting. Two helpers build texts that are complete
 * except for one chosen part, so each case changes a single thing.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "config/builtin.hpp"
#include "config/text.hpp"
#include "config/toml_form.hpp"

using namespace quarven;

namespace {

const std::vector<std::uint32_t> kLinear{0, 20, 40, 60, 80, 100};

// A well-formed pedals text with `brake_body` as the brake table's keys.
std::string pedals_with_brake(const std::string& brake_body) {
    // Throttle and clutch get exactly bottom_dz, filter_level and output_curve, the keys a channel
    // cannot do without, so any failure comes from the brake body. The newline after the body ends
    // its last line even when the caller gives none, and leaving out the profile name lets its
    // default apply.
    return "[throttle]\nbottom_dz = 5\nfilter_level = 20\noutput_curve = [0, 100]\n"
           "[brake]\n" +
           brake_body +
           "\n"
           "[clutch]\nbottom_dz = 5\nfilter_level = 20\noutput_curve = [0, 100]\n";
}

std::string settings_with_theme(const std::string& theme) {
    // The theme is pasted in as a raw TOML value, so callers supply their own quotes or braces;
    // auto_apply true and interval 7 differ from the defaults, so a test can confirm the other
    // keys were read along with the theme.
    return "language = \"English\"\ntheme = " + theme + "\nauto_apply = true\nauto_apply_interval = 7\n";
}

}  // namespace

// ----------------------------------------------------------------------------------------------
// Writing

TEST(TomlWrite, PedalsDefaultIsTheTwentyThreeLineText) {
    // Key order is fixed: the profile name, a blank line, then the throttle, brake and clutch
    // tables, each as top_dz, bottom_dz, filter_level, an optional max_force, output_curve_preset
    // and output_curve; in the default, only the brake has max_force.
    const auto text = pedals_config_to_toml(pedals_config_default());
    ASSERT_TRUE(text.ok());
    const std::string channel = "bottom_dz = 5\nfilter_level = 20\n";
    EXPECT_EQ(text.value(),
              "active_profile_name = \"Default Profile\"\n"
              "\n"
              "[throttle]\n"
              "top_dz = 5\n"
              "bottom_dz = 5\n"
              "filter_level = 20\n"
              "output_curve_preset = 0\n"
              "output_curve = [0, 20, 40, 60, 80, 100]\n"
              "\n"
              "[brake]\n"
              "top_dz = 5\n"
              "bottom_dz = 5\n"
              "filter_level = 20\n"
              "max_force = 60\n"
              "output_curve_preset = 0\n"
              "output_curve = [0, 20, 40, 60, 80, 100]\n"
              "\n"
              "[clutch]\n"
              "top_dz = 5\n"
              "bottom_dz = 5\n"
              "filter_level = 20\n"
              "output_curve_preset = 0\n"
              "output_curve = [0, 20, 40, 60, 80, 100]\n");
}

TEST(TomlWrite, SettingsHandbrakeAndButtonBoxLayouts) {
    // A default-built SettingsConfig writes English, Dark, false and 5; the braced values below
    // follow the member order language, theme, auto_apply, interval, and an interval of 0 is still
    // written.
    EXPECT_EQ(settings_config_to_toml(SettingsConfig{}).value(),
              "language = \"English\"\ntheme = \"Dark\"\nauto_apply = false\nauto_apply_interval = 5\n");
    EXPECT_EQ(settings_config_to_toml(SettingsConfig{"Deutsch", Theme::Light, true, 0}).value(),
              "language = \"Deutsch\"\ntheme = \"Light\"\nauto_apply = true\nauto_apply_interval = 0\n");

    // The handbrake table has no top_dz, puts max_force first and ends with button_trigger.
    EXPECT_EQ(handbrake_config_to_toml(handbrake_config_default()).value(),
              "active_profile_name = \"Default Profile\"\n"
              "\n"
              "[handbrake]\n"
              "max_force = 5\n"
              "bottom_dz = 5\n"
              "filter_level = 20\n"
              "output_curve_preset = 0\n"
              "output_curve = [0, 20, 40, 60, 80, 100]\n"
              "button_trigger = 5\n");

    ButtonBoxConfig b;
    b.active_profile_name = "3-Race";  // never written
    b.button_box.led_brightness = 40;
    b.button_box.colors = {"#FF112233", "#FFAABBCC", "#FF000000"};
    // active_profile_name is never part of the button box text: the text has no root keys, only
    // the one table.
    EXPECT_EQ(button_box_config_to_toml(b).value(),
              "[button_box]\nled_brightness = 40\ncolors = [\"#FF112233\", \"#FFAABBCC\", \"#FF000000\"]\n");
    b.button_box.colors.clear();
    // An empty colour list is written as an empty array rather than dropped, because colors is
    // required when the text is read back.
    EXPECT_EQ(button_box_config_to_toml(b).value(), "[button_box]\nled_brightness = 40\ncolors = []\n");
}

TEST(TomlWrite, AbsentMaxForceAndZeroValuesAndEmptyCurve) {
    PedalsConfig p = pedals_config_default();
    // An absent max_force drops its line while a present 0 is written, so reading the text back
    // can tell the two apart.
    p.brake.max_force.reset();
    p.throttle.max_force = 0;  // present, even at 0
    p.clutch.top_dz = 0;
    p.clutch.output_curve.clear();
    const std::string text = pedals_config_to_toml(p).value();
    // Comparing the position of the whole prefix with that of the bare header proves the brake
    // table starts with exactly these lines, with no max_force between filter_level and
    // output_curve_preset.
    EXPECT_EQ(text.find("[brake]\ntop_dz = 5\nbottom_dz = 5\nfilter_level = 20\noutput_curve_preset = 0\n"),
              text.find("[brake]"));
    EXPECT_NE(text.find("[throttle]\ntop_dz = 5\nbottom_dz = 5\nfilter_level = 20\nmax_force = 0\n"),
              std::string::npos);
    EXPECT_TRUE(
        text.ends_with("[clutch]\ntop_dz = 0\nbottom_dz = 5\nfilter_level = 20\noutput_curve_preset = 0\n"
                       "output_curve = []\n"));
    // Reading the written text back gives an absent brake max_force and a present throttle
    // max_force of 0, and the channels compare equal under same_stored_channels.
    const PedalsConfig back = parse_pedals_config(text).value();
    EXPECT_FALSE(back.brake.max_force.has_value());
    EXPECT_EQ(back.throttle.max_force, std::optional<std::uint32_t>(0));
    EXPECT_TRUE(same_stored_channels(back, p));
}

TEST(TomlWrite, BuiltInPedalsGainABrakeTopDzLine) {
    // The built-in profile text has no brake top_dz, so reading fills in 0, and the writer, which
    // writes top_dz for each pedal channel, adds a line the built-in text lacked.
    const PedalsConfig built_in = parse_pedals_config(DEFAULT_PEDALS_PROFILE).value();
    const std::string text = pedals_config_to_toml(built_in).value();
    EXPECT_NE(text.find("[brake]\ntop_dz = 0\n"), std::string::npos);
    EXPECT_EQ(std::string(DEFAULT_PEDALS_PROFILE).find("top_dz = 0"), std::string::npos);
}

TEST(TomlWrite, RoundTripsStoredFields) {
    PedalsConfig p = pedals_config_default();
    // Quotes, backslashes, a tab, a newline, low control bytes, DEL and multi-byte characters must
    // all survive escaping and unescaping.
    p.active_profile_name = "Race \"wet\" \\ tab\there\nnewline \x01\x1f\x7f ü 🏁";
    p.throttle.output_curve = {1, 2, 3};
    // The last element is the largest u32, which must not be clipped or read back as a negative
    // number.
    p.brake.output_curve = {0, 10, 20, 30, 40, 50, 60, 4294967295u};
    p.clutch.output_curve_preset = 4;
    // The writer leaves this field out, so it reads back absent, just like edited_profile_name
    // below.
    p.throttle.display_points = std::vector<Point2>{{1.0, 2.0}};  // memory-only, dropped
    p.edited_profile_name = "typing";
    const std::string text = pedals_config_to_toml(p).value();
    const auto back = parse_pedals_config(text);
    ASSERT_TRUE(back.ok()) << back.error() << "\n" << text;
    EXPECT_TRUE(same_stored_channels(back.value(), p));
    EXPECT_EQ(back.value().active_profile_name, p.active_profile_name);
    EXPECT_EQ(back.value().throttle.output_curve.size(), 3u);
    EXPECT_EQ(back.value().brake.output_curve.size(), 8u);
    EXPECT_FALSE(back.value().throttle.display_points.has_value());
    EXPECT_FALSE(back.value().edited_profile_name.has_value());
    // Control characters are escaped, so every key stays on its own line.
    EXPECT_EQ(text.find('\x01'), std::string::npos);
    EXPECT_NE(text.find("\\u0001"), std::string::npos);

    HandBrakeConfig h = handbrake_config_default();
    h.handbrake.output_curve = {5};
    // An empty name and a one-point curve must round trip; the whole record is then compared with
    // ==, so any field the writer skipped would show up.
    h.active_profile_name = "";
    const auto hb = parse_handbrake_config(handbrake_config_to_toml(h).value());
    ASSERT_TRUE(hb.ok());
    EXPECT_EQ(hb.value(), h);

    ButtonBoxConfig b;
    // Colours are not checked for form: a string with a quote and an empty string round trip like
    // the hex colours.
    b.button_box = {77, {"#FF9400D3", "quote\"d", ""}};
    EXPECT_EQ(parse_button_box_config(button_box_config_to_toml(b).value()).value().button_box, b.button_box);

    // The literal is split because a hex escape takes every hex digit that follows it, so an 'a'
    // right after the escape would join it.
    const SettingsConfig s{
        "Fran\xC3\xA7"
        "ais",
        Theme::Light, true, static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())};
    EXPECT_EQ(parse_settings_config(settings_config_to_toml(s).value()).value(), s);
}

TEST(TomlWrite, InvalidUtf8IsReplacedSoTheFileStaysReadable) {
    PedalsConfig p = pedals_config_default();
    // Each of the two bad bytes becomes its own three-byte replacement sequence, so the written
    // file is valid UTF-8 and reads back.
    p.active_profile_name = "bad\xFF\xC3";
    const std::string text = pedals_config_to_toml(p).value();
    EXPECT_TRUE(is_valid_utf8(text));
    const auto back = parse_pedals_config(text);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(back.value().active_profile_name, "bad\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(TomlWrite, IntervalAboveTomlRangeFails) {
    SettingsConfig s;
    // TOML integers are signed 64-bit, so one past the largest i64, and the largest u64, cannot be
    // written; the writer returns an error instead of wrapping to a negative number.
    s.auto_apply_interval = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1;
    EXPECT_FALSE(settings_config_to_toml(s).ok());
    s.auto_apply_interval = std::numeric_limits<std::uint64_t>::max();
    EXPECT_FALSE(settings_config_to_toml(s).ok());
}

// ----------------------------------------------------------------------------------------------
// Reading

TEST(TomlRead, AbsentKeysTakeTheirDefaultsAndUnknownKeysAreIgnored) {
    // The brake gives only the three required keys, so top_dz, max_force, output_curve_preset and
    // the profile name take their absent-key values. The other keys are skipped without a type
    // check, including an inline table and keys named after memory-only fields.
    const auto p = parse_pedals_config(
        pedals_with_brake("bottom_dz = 1\nfilter_level = 2\noutput_curve = [3]\ncomment = { any = [1, \"x\"] }\n"
                          "edited_profile_name = 5\ndisplay_points = \"x\"\n"));
    ASSERT_TRUE(p.ok()) << p.error();
    EXPECT_EQ(p.value().brake.top_dz, 0u);
    EXPECT_EQ(p.value().brake.bottom_dz, 1u);
    EXPECT_EQ(p.value().brake.filter_level, 2u);
    EXPECT_FALSE(p.value().brake.max_force.has_value());
    EXPECT_EQ(p.value().brake.output_curve_preset, 0u);
    EXPECT_EQ(p.value().active_profile_name, "Default Profile");
    EXPECT_FALSE(p.value().brake.display_points.has_value());

    const auto h = parse_handbrake_config(
        "[handbrake]\nmax_force = 1\nbottom_dz = 2\nfilter_level = 3\noutput_curve = []\nbutton_trigger = 4\n");
    ASSERT_TRUE(h.ok()) << h.error();
    EXPECT_EQ(h.value().active_profile_name, "Default Profile");
    EXPECT_EQ(h.value().handbrake.output_curve_preset, 0u);

    // The name is not stored in a button box profile; a key of that name is ignored.
    const auto b = parse_button_box_config(
        "active_profile_name = \"x\"\n[button_box]\nled_brightness = 0\ncolors = []\nother = 1\n");
    ASSERT_TRUE(b.ok()) << b.error();
    EXPECT_EQ(b.value().active_profile_name, "");
    // picker_color is not in the text at all and stays black.
    EXPECT_EQ(b.value().picker_color, (Rgb{0, 0, 0}));
}

TEST(TomlRead, OtherTomlSpellingsOfTheSameValues) {
    // Inline tables, dotted keys, quoted keys, other integer bases and the extreme values.
    const auto p = parse_pedals_config(
        "active_profile_name = 'lit'\n"
        "throttle = { bottom_dz = 0x10, filter_level = 0o17, output_curve = [0b101, 4_294_967_295] }\n"
        "brake.bottom_dz = 0\nbrake.filter_level = +3\nbrake.\"output_curve\" = []\n"
        "[clutch]\n\"bottom_dz\" = 1\nfilter_level = 2\noutput_curve = [\n  1,\n  2,\n]\n");
    ASSERT_TRUE(p.ok()) << p.error();
    EXPECT_EQ(p.value().active_profile_name, "lit");
    EXPECT_EQ(p.value().throttle.bottom_dz, 16u);
    EXPECT_EQ(p.value().throttle.filter_level, 15u);
    EXPECT_EQ(p.value().throttle.output_curve, (std::vector<std::uint32_t>{5, 4294967295u}));
    // +3 is accepted: a leading plus sign is part of TOML integer syntax.
    EXPECT_EQ(p.value().brake.filter_level, 3u);
    EXPECT_EQ(p.value().clutch.output_curve, (std::vector<std::uint32_t>{1, 2}));
}

TEST(TomlRead, BadValuesFailTheWholeRead) {
    struct Case {
        const char* what;
        std::string brake_body;
    };
    // rest supplies the remaining required keys, so the named defect is the only reason a case can
    // fail.
    const std::string rest = "filter_level = 20\noutput_curve = [0]\n";
    // Types are strict: a quoted number, a float with a zero fraction, a boolean or a date does
    // not stand in for an integer, and optional fields are checked just as strictly when present.
    const Case cases[] = {
        {"negative", "bottom_dz = -1\n" + rest},
        {"above u32", "bottom_dz = 4294967296\n" + rest},
        {"string", "bottom_dz = \"5\"\n" + rest},
        {"float", "bottom_dz = 5.0\n" + rest},
        {"boolean", "bottom_dz = true\n" + rest},
        {"date", "bottom_dz = 1979-05-27\n" + rest},
        {"optional field negative", "max_force = -5\nbottom_dz = 5\n" + rest},
        {"optional field wrong type", "top_dz = [1]\nbottom_dz = 5\n" + rest},
        {"curve element string", "bottom_dz = 5\nfilter_level = 20\noutput_curve = [0, \"20\"]\n"},
        {"curve element too large", "bottom_dz = 5\nfilter_level = 20\noutput_curve = [0, 4294967296]\n"},
        {"curve not an array", "bottom_dz = 5\nfilter_level = 20\noutput_curve = 5\n"},
        {"curve as table", "bottom_dz = 5\nfilter_level = 20\noutput_curve = { a = 1 }\n"},
        {"duplicate key", "bottom_dz = 5\nbottom_dz = 5\n" + rest},
        {"syntax error", "bottom_dz = = 5\n" + rest},
    };
    for (const Case& c : cases) {
        const auto r = parse_pedals_config(pedals_with_brake(c.brake_body));
        EXPECT_FALSE(r.ok()) << c.what;
        if (!r.ok()) {
            // Each failure message must name a line, so type and range errors carry a location
            // just as syntax errors do.
            EXPECT_NE(r.error().find("line"), std::string::npos) << c.what << ": " << r.error();
        }
    }
    // A wrong type in the throttle or the clutch fails just the same.
    EXPECT_FALSE(parse_pedals_config("[throttle]\nbottom_dz = -1\nfilter_level = 1\noutput_curve = []\n"
                                     "[brake]\nbottom_dz = 1\nfilter_level = 1\noutput_curve = []\n"
                                     "[clutch]\nbottom_dz = 1\nfilter_level = 1\noutput_curve = []\n")
                     .ok());
    EXPECT_FALSE(parse_pedals_config("active_profile_name = 5\n" + pedals_with_brake("bottom_dz = 1\n" + rest)).ok());
    // An empty text fails because the channel tables are required.
    EXPECT_FALSE(parse_pedals_config("").ok());
    // Invalid UTF-8 fails the read even inside the value of a key that nothing reads.
    EXPECT_FALSE(parse_pedals_config("x = \"\xFF\"\n" + pedals_with_brake("bottom_dz = 1\n" + rest)).ok());
}

TEST(TomlRead, HostileNestingFailsInsteadOfOverflowingTheStack) {
    // A key path thousands of tables deep, in every spelling that nests tables: a header, a
    // dotted key, an array-of-tables header and dotted keys inside an inline table.
    const auto path = [](int depth) {
        // path(depth) returns depth + 1 segments, so 200000 gives a key 200001 tables deep.
        std::string p = "a";
        for (int i = 0; i < depth; ++i) p += ".a";
        return p;
    };
    const std::string valid = pedals_with_brake("bottom_dz = 1\nfilter_level = 2\noutput_curve = []\n");
    const std::string deep = path(200000);
    const std::string hostile[] = {
        valid + "[" + deep + "]\nx = 1\n",
        deep + " = 1\n" + valid,
        valid + "[[" + deep + "]]\n",
        "x = { " + deep + " = 1 }\n" + valid,
        valid + "[" + deep + "]\nx = = 1\n",                                   // a syntax error after the deep header
        valid + "[\"a\"" + std::string(deep.begin() + 1, deep.end()) + "]\n",  // quoted segments
        "\xEF\xBB\xBF[" + deep + "]\n",  // after a byte-order mark, which the parser skips
    };
    // Each of the four readers must return an error on every hostile text; running out of stack
    // would crash the test process instead.
    for (const std::string& text : hostile) {
        EXPECT_FALSE(parse_pedals_config(text).ok());
        EXPECT_FALSE(parse_handbrake_config(text).ok());
        EXPECT_FALSE(parse_button_box_config(text).ok());
        EXPECT_FALSE(parse_settings_config(text).ok());
    }
    // Unknown tables of a sane depth are still ignored.
    const auto nested = parse_pedals_config(valid + "[" + path(100) + "]\nx = [[1.5, 2.5], {y.z = 1}]\n");
    ASSERT_TRUE(nested.ok()) << nested.error();
    EXPECT_EQ(nested.value().brake.filter_level, 2u);

    // Dots and brackets inside strings and comments nest nothing: a long name of them reads,
    // and writes back to a text that reads again.
    const std::string dots(3000, '.');
    const std::string brackets(3000, '[');
    struct Name {
        std::string toml;
        std::string value;
    };
    // In a multi-line string, up to two quotes may stand right before the closing three, so four
    // closing quotes leave one in the value and five leave two.
    const Name names[] = {
        {"\"" + dots + "\"", dots},
        {"'" + dots + "'", dots},
        {"\"\"\"" + dots + "{\"\"\"\"", dots + "{\""},
        {"'''" + brackets + "'''''", brackets + "''"},
        {"\"" + brackets + "\\\"{\"", brackets + "\"{"},
    };
    for (const Name& name : names) {
        const std::string text = "# " + dots + "\nactive_profile_name = " + name.toml + " # " + dots + "\n" + valid;
        const auto named = parse_pedals_config(text);
        ASSERT_TRUE(named.ok()) << name.toml.substr(0, 8) << ": " << named.error();
        EXPECT_EQ(named.value().active_profile_name, name.value);
        // Writing the name back out escapes its quotes, and that text must read again to the same
        // name.
        const auto again = parse_pedals_config(pedals_config_to_toml(named.value()).value());
        ASSERT_TRUE(again.ok()) << again.error();
        EXPECT_EQ(again.value().active_profile_name, name.value);
    }
}

TEST(TomlRead, NestingIsMeasuredByDepthNotByWidth) {
    const std::string valid = pedals_with_brake("bottom_dz = 1\nfilter_level = 2\noutput_curve = []\n");
    // repeat concatenates part n times; numbered below appends before, the index and after for
    // each of n items, giving keys and tables distinct names.
    const auto repeat = [](int n, const std::string& part) {
        std::string s;
        for (int i = 0; i < n; ++i) s += part;
        return s;
    };
    const auto numbered = [](int n, const std::string& before, const std::string& after) {
        std::string s;
        for (int i = 0; i < n; ++i) s += before + std::to_string(i) + after;
        return s;
    };
    // Unlike the earlier helper, path(segments) gives exactly that many segments: path(60) is a
    // followed by 59 more .a parts.
    const auto path = [&](int segments) { return "a" + repeat(segments - 1, ".a"); };
    const std::string bom = "\xEF\xBB\xBF";

    struct Case {
        const char* what;
        std::string text;
    };
    // Wide texts: thousands of dots, brackets and braces side by side, in keys other tools left.
    const Case wide[] = {
        {"1,100 floats", numbered(1100, "f", " = 0.5\n") + valid},
        {"1,100 floats in one array", "floats = [" + numbered(1100, "", ".5, ") + "]\n" + valid},
        {"2,000 short tables", valid + numbered(2000, "[t", "]\nx = 1\n")},
        {"dotted headers and keys", valid + numbered(1100, "[extra.t", "]\nv.w = 1.5\n")},
        {"arrays of tables", valid + numbered(1100, "[[items]]\nv = ", ".5\n")},
        {"inline tables in an array", "x = [" + numbered(1100, "{a.b = ", ".5}, ") + "]\n" + valid},
        {"a long array of arrays, with comments",
         "m = [\n" + numbered(1100, "  [[", ".5], [1.5]], # [[[ {{{ ...\n") + "]\n" + valid},
        {"date-times", numbered(1100, "d", " = 1979-05-27 07:32:00.999\n") + valid},
        {"100 nested arrays", "nested = " + repeat(100, "[") + repeat(100, "]") + "\n" + valid},
        {"a 60-segment header and key", valid + "[" + path(60) + "]\n" + path(60) + " = 1\n"},
        {"a byte-order mark, then a header", bom + valid},
        {"a byte-order mark, then a key", bom + "k = 1\n" + valid},
    };
    // Each wide text must read and still yield the brake's filter_level of 2, showing that the
    // extra content neither failed the read nor overwrote the records.
    for (const Case& c : wide) {
        const auto read = parse_pedals_config(c.text);
        EXPECT_TRUE(read.ok()) << c.what << ": " << read.error();
        if (read.ok()) {
            EXPECT_EQ(read.value().brake.filter_level, 2u) << c.what;
        }
    }

    // Deep texts are refused before they reach the parser: nested arrays or inline tables, a
    // long table header or dotted key, and the levels of all of these added up.
    const Case deep[] = {
        {"200 nested arrays", "x = " + repeat(200, "[") + repeat(200, "]") + "\n" + valid},
        {"200 nested inline tables", "x = " + repeat(200, "{a = ") + "1" + repeat(200, "}") + "\n" + valid},
        {"both, 100 each", "x = " + repeat(100, "[{a = ") + "1" + repeat(100, "}]") + "\n" + valid},
        {"100,000 arrays never closed", "x = " + repeat(100000, "[") + "\n" + valid},
        {"a 200-segment header", valid + "[" + path(200) + "]\n"},
        {"a 200-segment array of tables", valid + "[[" + path(200) + "]]\n"},
        {"a 200-segment key", path(200) + " = 1\n" + valid},
        {"a 200-segment key in an inline table", "x = { " + path(200) + " = 1 }\n" + valid},
        {"the same after an empty inline table", "x = { e = {}, f = { }, " + path(200) + " = 1 }\n" + valid},
        {"header, key and arrays of 50 each",
         valid + "[" + path(50) + "]\n" + path(50) + " = " + repeat(50, "[") + repeat(50, "]") + "\n"},
        {"30 inline tables under 5-segment keys",
         "x = " + repeat(30, "{" + path(5) + " = ") + "1" + repeat(30, "}") + "\n" + valid},
        // The parser skips a byte-order mark at the start, so the header right after it counts.
        {"a 200-segment header after a byte-order mark", bom + "[" + path(200) + "]\n" + valid},
        {"a 200-segment array of tables after a byte-order mark", bom + "[[" + path(200) + "]]\n"},
        {"a 200-segment key after a byte-order mark", bom + path(200) + " = 1\n" + valid},
    };
    // 100 nested arrays and a 60-segment path pass above while 200 fail here, and 30 inline tables
    // fail only because each one adds its five key segments. The reason is given as "nests deeper"
    // even for arrays never closed, so the depth check comes before any syntax error.
    for (const Case& c : deep) {
        const auto read = parse_pedals_config(c.text);
        ASSERT_FALSE(read.ok()) << c.what;
        EXPECT_NE(read.error().find("nests deeper"), std::string::npos) << c.what << ": " << read.error();
    }
}

TEST(TomlRead, MissingRequiredFieldIsNamedInDeclarationOrder) {
    struct Case {
        std::string brake_body;
        const char* named;
    };
    // The message names the first missing field in declaration order, bottom_dz before
    // filter_level before output_curve, whatever order the keys were written in.
    const Case cases[] = {
        {"bottom_dz = 5\nfilter_level = 20\n", "output_curve"},
        {"output_curve = []\n", "bottom_dz"},  // both bottom_dz and filter_level missing
        {"output_curve = []\nbottom_dz = 1\n", "filter_level"},
    };
    for (const Case& c : cases) {
        const auto r = parse_pedals_config(pedals_with_brake(c.brake_body));
        ASSERT_FALSE(r.ok());
        EXPECT_NE(r.error().find(std::string("missing field `") + c.named + "`"), std::string::npos) << r.error();
    }
    // Only throttle is present, and the message names brake, the first missing table, not clutch.
    const auto no_clutch = parse_pedals_config("[throttle]\nbottom_dz = 1\nfilter_level = 1\noutput_curve = []\n");
    ASSERT_FALSE(no_clutch.ok());
    EXPECT_NE(no_clutch.error().find("`brake`"), std::string::npos) << no_clutch.error();

    const auto hb = parse_handbrake_config("[handbrake]\nbottom_dz = 1\nfilter_level = 1\noutput_curve = []\n");
    ASSERT_FALSE(hb.ok());
    // Unlike a pedal channel, the handbrake cannot do without max_force.
    EXPECT_NE(hb.error().find("`max_force`"), std::string::npos) << hb.error();
    // An empty text names the handbrake table; a button box table without colors names that key.
    EXPECT_NE(parse_handbrake_config("").error().find("`handbrake`"), std::string::npos);
    EXPECT_NE(parse_button_box_config("[button_box]\nled_brightness = 1\n").error().find("`colors`"),
              std::string::npos);
}

TEST(TomlRead, RecordGivenAsAnotherValueNamesTheRecord) {
    // throttle = 5 fails naming the record type, PedalChannelConfig, rather than a key.
    const auto r = parse_pedals_config("throttle = 5\nbrake = [0, 1, 2]\nclutch = [0, 1, 2]\n");
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error().find("PedalChannelConfig"), std::string::npos) << r.error();
    const auto b = parse_button_box_config("button_box = \"x\"\n");
    ASSERT_FALSE(b.ok());
    EXPECT_NE(b.error().find("ButtonBoxSettings"), std::string::npos) << b.error();
    // An array of tables reaches the array form with a table where top_dz belongs.
    EXPECT_FALSE(parse_button_box_config("[[button_box]]\nled_brightness = 1\ncolors = []\n").ok());
}

TEST(TomlRead, ArrayFormOfARecord) {
    const std::string others =
        "[brake]\nbottom_dz = 1\nfilter_level = 1\noutput_curve = []\n"
        "[clutch]\nbottom_dz = 1\nfilter_level = 1\noutput_curve = []\n";
    // All six elements: an element for max_force makes it present; extra elements are ignored.
    auto p = parse_pedals_config("throttle = [1, 2, 3, 4, 5, [6, 7], \"extra\", {}]\n" + others);
    ASSERT_TRUE(p.ok()) << p.error();
    EXPECT_EQ(p.value().throttle.top_dz, 1u);
    EXPECT_EQ(p.value().throttle.bottom_dz, 2u);
    EXPECT_EQ(p.value().throttle.filter_level, 3u);
    EXPECT_EQ(p.value().throttle.max_force, std::optional<std::uint32_t>(4));
    EXPECT_EQ(p.value().throttle.output_curve_preset, 5u);
    EXPECT_EQ(p.value().throttle.output_curve, (std::vector<std::uint32_t>{6, 7}));

    // Short arrays: fields with an absent-key value take it; the first required one fails with
    // its position and the element count.
    struct Short {
        const char* array;
        const char* message;
    };
    // The reported length is the index of the first required field with no element: [] gives
    // top_dz its default and stops at bottom_dz, index 1; [1, 2, 3] defaults max_force and the
    // preset and stops at output_curve, index 5.
    for (const Short& s : {Short{"[]", "invalid length 1, expected struct PedalChannelConfig with 6 elements"},
                           Short{"[1]", "invalid length 1,"}, Short{"[1, 2]", "invalid length 2,"},
                           Short{"[1, 2, 3]", "invalid length 5,"}, Short{"[1, 2, 3, 4, 5]", "invalid length 5,"}}) {
        const auto r = parse_pedals_config(std::string("throttle = ") + s.array + "\n" + others);
        ASSERT_FALSE(r.ok()) << s.array;
        EXPECT_NE(r.error().find(s.message), std::string::npos) << s.array << ": " << r.error();
    }
    // Positions are by type too: a string where filter_level belongs fails.
    EXPECT_FALSE(parse_pedals_config("throttle = [1, 2, \"3\", 4, 5, []]\n" + others).ok());

    // The button box array is led_brightness then colors, so [50] lacks colors at index 1.
    const auto b = parse_button_box_config("button_box = [50, [\"#FF000000\"]]\n");
    ASSERT_TRUE(b.ok()) << b.error();
    EXPECT_EQ(b.value().button_box.led_brightness, 50u);
    EXPECT_EQ(b.value().button_box.colors, std::vector<std::string>{"#FF000000"});
    EXPECT_NE(parse_button_box_config("button_box = [50]\n")
                  .error()
                  .find("invalid length 1, expected struct "
                        "ButtonBoxSettings with 2 elements"),
              std::string::npos);

    // Handbrake order is max_force, bottom_dz, filter_level, output_curve_preset, output_curve,
    // button_trigger; with three elements the preset defaults and output_curve at index 4 is
    // reported.
    const auto h = parse_handbrake_config("handbrake = [9, 8, 7, 6, [5], 4]\n");
    ASSERT_TRUE(h.ok()) << h.error();
    EXPECT_EQ(h.value().handbrake.max_force, 9u);
    EXPECT_EQ(h.value().handbrake.output_curve_preset, 6u);
    EXPECT_EQ(h.value().handbrake.button_trigger, 4u);
    EXPECT_NE(parse_handbrake_config("handbrake = [9, 8, 7]\n").error().find("invalid length 4,"), std::string::npos);
}

TEST(TomlRead, ThemeForms) {
    struct Case {
        const char* theme;
        std::optional<Theme> expected;
    };
    // A theme is either the exact-case variant name as a string, or an inline table with that name
    // as its single key and an empty table or empty array as its value; other casing, extra keys,
    // non-empty contents and other types fail.
    const Case cases[] = {
        {"\"Light\"", Theme::Light},
        {"\"Dark\"", Theme::Dark},
        {"{ Light = {} }", Theme::Light},
        {"{ Dark = [] }", Theme::Dark},
        {"\"dark\"", std::nullopt},
        {"\"DARK\"", std::nullopt},
        {"\"\"", std::nullopt},
        {"{}", std::nullopt},
        {"{ Light = {}, Dark = {} }", std::nullopt},
        {"{ light = {} }", std::nullopt},
        {"{ Dark = { a = 1 } }", std::nullopt},
        {"{ Dark = [1] }", std::nullopt},
        {"{ Dark = 0 }", std::nullopt},
        {"1", std::nullopt},
        {"[\"Dark\"]", std::nullopt},
        {"true", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto r = parse_settings_config(settings_with_theme(c.theme));
        if (c.expected) {
            ASSERT_TRUE(r.ok()) << c.theme << ": " << r.error();
            EXPECT_EQ(r.value().theme, *c.expected) << c.theme;
            EXPECT_EQ(r.value().auto_apply_interval, 7u);
            EXPECT_TRUE(r.value().auto_apply);
        } else {
            EXPECT_FALSE(r.ok()) << c.theme;
        }
    }
    const auto lower = parse_settings_config(settings_with_theme("\"dark\""));
    // The error quotes the unrecognised name in backticks.
    EXPECT_NE(lower.error().find("`dark`"), std::string::npos) << lower.error();
}

TEST(TomlRead, SettingsNeedAllFourKeysWithTheirTypes) {
    // Every key is required and strictly typed: an integer is not a boolean, a float or a negative
    // is not an interval, and 2^63 is past the TOML integer range.
    const char* cases[] = {
        "language = \"English\"\ntheme = \"Dark\"\nauto_apply = true\n",  // no interval
        "theme = \"Light\"\n",
        "language = \"English\"\ntheme = \"Dark\"\nauto_apply = 1\nauto_apply_interval = 5\n",
        "language = \"English\"\ntheme = \"Dark\"\nauto_apply = true\nauto_apply_interval = -1\n",
        "language = \"English\"\ntheme = \"Dark\"\nauto_apply = true\nauto_apply_interval = 5.0\n",
        "language = 1\ntheme = \"Dark\"\nauto_apply = true\nauto_apply_interval = 5\n",
        "language = \"English\"\ntheme = \"Dark\"\nauto_apply = true\nauto_apply_interval = 9223372036854775808\n",
    };
    for (const char* text : cases) EXPECT_FALSE(parse_settings_config(text).ok()) << text;
    const auto missing = parse_settings_config(cases[0]);
    EXPECT_NE(missing.error().find("`auto_apply_interval`"), std::string::npos) << missing.error();

    // Key order does not matter, an unknown table is ignored, an empty language is kept, and the
    // largest i64 interval reads in full.
    const auto max = parse_settings_config(
        "auto_apply_interval = 9223372036854775807\nauto_apply = false\ntheme = \"Dark\"\nlanguage = \"\"\n"
        "[extra]\nkey = 1\n");
    ASSERT_TRUE(max.ok()) << max.error();
    EXPECT_EQ(max.value().auto_apply_interval, 9223372036854775807u);
    EXPECT_EQ(max.value().language, "");
}
