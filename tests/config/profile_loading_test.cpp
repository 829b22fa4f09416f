/*
 * Checks the loaders that turn a profile name into a device record, and which fallback each
 * failure gives. A file that reads as text but does not form a valid record gives the record
 * default. A file that cannot be read at all gives the record parsed from the built-in text.
 * "Cannot be read" covers a missing file, bytes that are not UTF-8, a directory, a FIFO or a name
 * with a slash. The pedal and handbrake "Default Profile" never read a file. Every test builds its
 * files in the fixture's own temporary directory, and loading must never print.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "config/builtin.hpp"
#include "config/profile_loading.hpp"
#include "config/profile_store.hpp"
#include "config/toml_form.hpp"
#include "text_files.hpp"

using namespace quarven;
using quarven::testing::TempDir;
using quarven::testing::write_text;
namespace fs = std::filesystem;

namespace {

class ProfileLoading : public ::testing::Test {
protected:
    fs::path profiles() const { return tmp_.path() / "profiles"; }
    void put(const char* kind_dir, const std::string& file, std::string_view text) {
        write_text(profiles() / kind_dir / file, text);
    }
    TempDir tmp_;
};

// The record parsed from the built-in button box text, which is what unreadable button box files
// fall back to.
ButtonBoxConfig built_in_button_box() { return parse_button_box_config(DEFAULT_BUTTON_BOX_PROFILE).value(); }

// The state button_box_state_or_default gives for an error. It has brightness 100, 30 copies of
// one colour, the name "Default Profile" and the shown picker colour. No LED is selected, and
// every sync, edit, deadline and snapshot field is empty.
bool is_fallback_button_box(const ButtonBoxConfig& b) {
    return b.button_box.led_brightness == 100 && b.button_box.colors == std::vector<std::string>(30, "#FF9400D3") &&
           b.active_profile_name == "Default Profile" && b.picker_color == Rgb{0x94, 0x00, 0xD3} && !b.selected_led &&
           !b.all_leds_selected && !b.edited_profile_name && !b.synced_device_profile && !b.auto_apply_deadline &&
           !b.device_snapshot;
}

}  // namespace

TEST_F(ProfileLoading, PedalFallbacks) {
    const PedalsConfig built_in = load_pedals_config(profiles(), "Default Profile");
    // The built-in text's brake top_dz is 0. That is the value that tells it apart from the record
    // default below.
    EXPECT_EQ(built_in.brake.top_dz, 0u);
    EXPECT_EQ(built_in, parse_pedals_config(DEFAULT_PEDALS_PROFILE).value());

    // A file that reads but is not a valid record: the record defaults (brake top_dz 5).
    put("pedals", "Broken.toml", "[throttle\n");
    const PedalsConfig broken = load_pedals_config(profiles(), "Broken");
    EXPECT_EQ(broken, pedals_config_default());
    EXPECT_EQ(broken.brake.top_dz, 5u);
    // Setting only the brake's top_dz to 0 turns the record default into the built-in record. This
    // shows which of the two fallbacks the broken file took.
    PedalsConfig only_difference = broken;
    only_difference.brake.top_dz = 0;
    EXPECT_EQ(only_difference, built_in);

    // Files that cannot be read at all: the built-in values.
    put("pedals", "Latin1.toml", "active_profile_name = \"caf\xE9\"\n");
    // A directory named like a profile file.
    fs::create_directories(profiles() / "pedals" / "Folder.toml");
    // A FIFO with no writer. A loader that opened it for a plain read would block, so reaching the
    // check below shows it does not wait.
    ASSERT_EQ(::mkfifo((profiles() / "pedals" / "Pipe.toml").c_str(), 0666), 0);
    // "../pedals/Broken" would lead back to the broken file above, yet it gives the built-in
    // record, not the default one. A name with a slash is treated as missing.
    for (const char* name : {"Missing", "Latin1", "Folder", "Pipe", "../pedals/Broken", "Default Profile"}) {
        EXPECT_EQ(load_pedals_config(profiles(), name), built_in) << name;
    }
}

TEST_F(ProfileLoading, NameComesFromTheTextNotTheRequest) {
    const std::string text = pedals_config_to_toml(pedals_config_default()).value();
    // Only the text from "[throttle]" on is stored, so the lines before it are dropped. The loaded
    // name comes out "Default Profile" instead of the requested "Race".
    put("pedals", "Race.toml", text.substr(text.find("[throttle]")));
    const PedalsConfig race = load_pedals_config(profiles(), "Race");
    EXPECT_EQ(race.active_profile_name, "Default Profile");

    PedalsConfig named = pedals_config_default();
    named.active_profile_name = "Sprint";
    // A three-point curve, so the check below shows the stored points are read back rather than
    // replaced by a preset.
    named.throttle.output_curve = {0, 50, 100};
    put("pedals", "Other.toml", pedals_config_to_toml(named).value());
    const PedalsConfig other = load_pedals_config(profiles(), "Other");
    EXPECT_EQ(other.active_profile_name, "Sprint");
    EXPECT_EQ(other.throttle.output_curve, named.throttle.output_curve);
    // Loading from text never fills in a device snapshot.
    EXPECT_FALSE(other.device_snapshot.has_value());
}

TEST_F(ProfileLoading, HandbrakeFallbacks) {
    EXPECT_EQ(load_handbrake_config(profiles(), "Default Profile"), handbrake_config_default());
    // The negative max_force makes the record invalid, so the handbrake also falls back to its
    // default.
    put("handbrake", "Bad.toml", "[handbrake]\nmax_force = -1\n");
    EXPECT_EQ(load_handbrake_config(profiles(), "Bad"), handbrake_config_default());

    HandBrakeConfig custom = handbrake_config_default();
    custom.handbrake.button_trigger = 80;
    custom.active_profile_name = "Drift";
    put("handbrake", "Drift.toml", handbrake_config_to_toml(custom).value());
    EXPECT_EQ(load_handbrake_config(profiles(), "Drift"), custom);
    // The handbrake's "Default Profile" never reads a file.
    put("handbrake", "Default Profile.toml", handbrake_config_to_toml(custom).value());
    EXPECT_EQ(load_handbrake_config(profiles(), "Default Profile"), handbrake_config_default());
}

TEST_F(ProfileLoading, ButtonBoxFallbacks) {
    const ButtonBoxConfig built_in = built_in_button_box();
    // No file "Default Profile.toml": the built-in text, never "255-Default.toml".
    put("button_box", "255-Default.toml", "[button_box]\nled_brightness = 1\ncolors = []\n");
    const ButtonBoxConfig by_default_name = load_button_box_config(profiles(), "Default Profile");
    EXPECT_EQ(by_default_name, built_in);
    // The built-in button box text has an empty name and a black picker colour, unlike the
    // fallback state checked by is_fallback_button_box.
    EXPECT_EQ(by_default_name.active_profile_name, "");
    EXPECT_EQ(by_default_name.picker_color, (Rgb{0, 0, 0}));

    // For the button box, once a file of exactly this name exists, "Default Profile" reads it.
    put("button_box", "Default Profile.toml", "[button_box]\nled_brightness = 2\ncolors = [\"#FF000000\"]\n");
    EXPECT_EQ(load_button_box_config(profiles(), "Default Profile").button_box.led_brightness, 2u);
    // The slot file stays reachable under its own name.
    EXPECT_EQ(load_button_box_config(profiles(), "255-Default").button_box.led_brightness, 1u);

    // The text parses, but with no colours list it is not a valid record, so it gets the fallback
    // state rather than the built-in record.
    put("button_box", "3-NoColors.toml", "[button_box]\nled_brightness = 50\n");
    EXPECT_TRUE(is_fallback_button_box(load_button_box_config(profiles(), "3-NoColors")));

    put("button_box", "4-Ok.toml", "[button_box]\nled_brightness = 50\ncolors = [\"#FF010203\"]\n");
    const ButtonBoxConfig ok = load_button_box_config(profiles(), "4-Ok");
    EXPECT_EQ(ok.button_box.colors, std::vector<std::string>{"#FF010203"});
    // Only the colours given are kept; they are not padded to 30. The name stays empty because the
    // file gives none.
    EXPECT_EQ(ok.active_profile_name, "");

    fs::create_directories(profiles() / "button_box" / "5-Dir.toml");
    put("button_box", "6-Bytes.toml", "\xFF\xFE");
    // An unreadable file, a directory, a missing file and a name with a slash all give the
    // built-in record.
    for (const char* name : {"5-Dir", "6-Bytes", "7-Missing", "a/b"}) {
        EXPECT_EQ(load_button_box_config(profiles(), name), built_in) << name;
    }

    // Any error maps to the fallback state, and a successful value passes through unchanged.
    EXPECT_TRUE(is_fallback_button_box(button_box_state_or_default(make_error("anything"))));
    EXPECT_EQ(button_box_state_or_default(built_in), built_in);
}

TEST_F(ProfileLoading, NeverPrints) {
    // Each kind gets a file that fails in a different way: bytes that are not text, text that does
    // not parse, and a colours field of the wrong type.
    put("pedals", "a.toml", "\x01\x02");
    put("handbrake", "a.toml", "x = [");
    put("button_box", "a.toml", "[button_box]\ncolors = 5\n");
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    // The names include a missing one, "Default Profile", an empty name and one with a control
    // byte. The last load uses a profiles root that does not exist.
    for (const char* name : {"a", "b", "Default Profile", "", "x\x01y"}) {
        (void)load_pedals_config(profiles(), name);
        (void)load_handbrake_config(profiles(), name);
        (void)load_button_box_config(profiles(), name);
        (void)load_pedals_config(tmp_.path() / "missing", name);
    }
    // Nothing at all may reach stdout or stderr, for any of these failures.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}
