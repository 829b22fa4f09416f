// Colour texts, the button box's slot lookup and matching a device's configuration against the
// stored profiles.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <optional>

#include "config/profile_store.hpp"
#include "profile_files.hpp"
#include "usb/colors.hpp"
#include "usb/matching.hpp"
#include "usb_fixture.hpp"

namespace quarven::testing {
namespace {

// Every leading '#' is stripped; six digits read as RGB, eight as a dropped leading pair then RGB
// ("#FF00FF00" gives 0,255,0), and any other length gives black. Each pair parses alone and an
// unreadable pair is 0 ("#GG8000" gives 0,128,0, "0x" gives 0), while a plus before one digit is
// read ("+F" gives 15). Lengths count bytes, so a two-byte character fills one pair.
TEST(HexToRgb, ReadsSixOrEightDigitsAndNeverFails) {
    struct Case {
        const char* text;
        Rgb rgb;
    };
    const Case cases[] = {
        {"#FF00FF00", {0, 255, 0}},
        {"##1a2B3c", {26, 43, 60}},
        {"#12345", {0, 0, 0}},
        {"#GG8000", {0, 128, 0}},
        {"#FFZZ8040", {0, 128, 64}},
        {"112233", {17, 34, 51}},
        {"#112233", {17, 34, 51}},
        {"##112233", {17, 34, 51}},
        {"#+F+a+0", {15, 10, 0}},
        {"#-1+-0102", {0, 1, 2}},
        {"", {0, 0, 0}},
        {"###", {0, 0, 0}},
        {"#1122334455", {0, 0, 0}},
        {"#FF 0 0 1", {0, 0, 0}},
        {"#\xC3\xA9"
         "1234",
         {0, 18, 52}},
        {"#1\xC3\xA9"
         "234",
         {0, 0, 52}},
        {"#0x1234", {0, 18, 52}},
        {"#ff0000", {255, 0, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(hex_to_rgb(c.text), c.rgb) << c.text;
}

// Each channel is value times brightness over 100, rounded down and capped at 255: 0x11=17 at 50
// gives 8, 255 at 33 gives 84, 0x90=144 at 200 gives 288, capped to 255; the largest uint32
// brightness still gives 255, so the product does not wrap.
TEST(LedColorsFromProfile, ScalesByBrightness) {
    struct Case {
        std::uint32_t brightness;
        const char* color;
        Rgb rgb;
    };
    const Case cases[] = {
        {100, "#FF112233", {17, 34, 51}}, {50, "#FF112233", {8, 17, 25}}, {50, "#FFFFFF", {127, 127, 127}},
        {0, "#FFFFFF", {0, 0, 0}},        {200, "#900000", {255, 0, 0}},  {4294967295u, "#010000", {255, 0, 0}},
        {33, "#FFFFFF", {84, 84, 84}},    {100, "bogus", {0, 0, 0}},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> colors{c.color};
        EXPECT_EQ(led_colors_from_profile(colors, c.brightness), std::vector<Rgb>{c.rgb})
            << c.color << " at " << c.brightness;
    }
    // Thirty entries in give thirty out, each with its leading alpha pair dropped.
    const std::vector<std::string> thirty(30, "#FF010203");
    EXPECT_EQ(led_colors_from_profile(thirty, 100), std::vector<Rgb>(30, Rgb{1, 2, 3}));
    EXPECT_TRUE(led_colors_from_profile({}, 100).empty());
}

// LineCapture collects printed lines so the fallback messages can be checked; add writes a button
// box profile under the given file name.
class SlotLookup : public ::testing::Test {
protected:
    void SetUp() override { LineCapture::install(); }
    void TearDown() override { LineCapture::uninstall(); }
    void add(const std::string& file_name) {
        write_file(dir_.path() / "button_box" / file_name, button_box_profile_text(100, {"#FF0000"}));
    }
    std::string lookup(std::uint8_t slot) { return find_button_box_profile(slot, dir_.path()); }
    TempDir dir_;
};

TEST_F(SlotLookup, FindsTheFileWhosePrefixIsTheSlot) {
    // Only a name of the form prefix, dash, rest, with a lowercase .toml extension, counts:
    // "7.toml" has no dash, "x7-A" and "007x-Bad" non-digit prefixes, "-7" an empty one, ".TOML"
    // and ".toml.bak" the wrong extension, while "+7-Eve" reads as 7.
    for (const char* name : {"7.toml", "x7-A.toml", "7-Upper.TOML", "7-Bak.toml.bak", "70-Other.toml", "007x-Bad.toml",
                             "-7.toml", "+7-Eve.toml", "3-Race.toml"})
        add(name);
    // The result is the file name with .toml removed.
    EXPECT_EQ(lookup(7), "+7-Eve");
    EXPECT_EQ(lookup(3), "3-Race");
    EXPECT_EQ(lookup(70), "70-Other");
    EXPECT_TRUE(LineCapture::all().empty());
}

TEST_F(SlotLookup, FilesThatNeverMatchFallBackToDefault) {
    // 263-Wrap shows the prefix is not reduced modulo 256 to reach 7, and a directory named 7-Dir
    // is not searched into.
    for (const char* name : {"7.toml", "x7-A.toml", "7-Upper.TOML", "263-Wrap.toml", "7-Dir/inner.toml"}) add(name);
    EXPECT_EQ(lookup(7), "255-Default");
    // The fallback prints one line naming the slot it could not find.
    EXPECT_EQ(LineCapture::out(), std::vector<std::string>{"Unknown Index 7, falling back to Default"});
}

// 07 and 7 both read as 7; directory order is unspecified, so the winner is taken from the
// iterator itself rather than fixed.
TEST_F(SlotLookup, EqualPrefixesGoToTheFirstInDirectoryOrder) {
    add("07-Day.toml");
    add("7-Night.toml");
    std::string first;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path() / "button_box")) {
        first = strip_toml_extension(entry.path().filename().string());
        break;
    }
    EXPECT_EQ(lookup(7), first);
}

// Slot 255 returns the default name at once, without reading the directory or printing, even when
// a 255- file exists.
TEST_F(SlotLookup, Slot255ReadsNoDirectory) {
    add("255-Custom.toml");
    EXPECT_EQ(lookup(255), "255-Default");
    EXPECT_TRUE(LineCapture::all().empty());
}

TEST_F(SlotLookup, MissingOrUnreadableDirectoryFallsBack) {
    EXPECT_EQ(lookup(9), "255-Default");
    // A regular file where the directory should be is treated like a missing directory.
    write_file(dir_.path() / "button_box", "a file, not a directory");
    EXPECT_EQ(lookup(0), "255-Default");
    EXPECT_EQ(LineCapture::out(), (std::vector<std::string>{"Unknown Index 9, falling back to Default",
                                                            "Unknown Index 0, falling back to Default"}));
}

// Gives each channel different values, so a profile that changes any one of them no longer equals
// the device.
PedalsConfigReport device_pedals() {
    PedalsConfigReport r;
    r.throttle = {3, 4, 20, std::nullopt, 0, {0, 20, 40, 60, 80, 100}, {}, {}, {}};
    r.brake = {0, 6, 21, 60, 0, {0, 10, 30, 60, 80, 100}, {}, {}, {}};
    r.clutch = {7, 8, 22, std::nullopt, 0, {0, 25, 50, 75, 90, 100}, {}, {}, {}};
    return r;
}

// Turns a device channel back into profile text fields, so a profile built from them equals the
// device.
PedalChannelText text_of(const PedalChannelConfig& c) {
    return {c.top_dz, c.bottom_dz, c.filter_level, c.max_force, c.output_curve_preset, c.output_curve};
}

class ProfileMatching : public ::testing::Test {
protected:
    void pedals(const std::string& name, const std::string& text) {
        write_file(dir_.path() / "pedals" / (name + ".toml"), text);
    }
    void handbrake(const std::string& name, const std::string& text) {
        write_file(dir_.path() / "handbrake" / (name + ".toml"), text);
    }
    TempDir dir_;
};

TEST_F(ProfileMatching, FirstListedEqualProfileNamesThePedals) {
    const PedalsConfigReport device = device_pedals();
    // With no profile files there is nothing to match.
    EXPECT_EQ(match_device_profile(device, dir_.path()), "Unsaved Profile");

    auto brake = text_of(device.brake);
    // Changing a single brake value is enough for Other not to match.
    brake.max_force = 61;
    pedals("Other", pedals_profile_text(text_of(device.throttle), brake, text_of(device.clutch)));
    EXPECT_EQ(match_device_profile(device, dir_.path()), "Unsaved Profile");

    const std::string same =
        pedals_profile_text(text_of(device.throttle), text_of(device.brake), text_of(device.clutch));
    pedals("Race", same);
    // The extra active_profile_name key does not stop Rain from matching, so Race and Rain both
    // equal the device.
    pedals("Rain", "active_profile_name = \"Elsewhere\"\n\n" + same);
    // Race and Rain both equal the device: the first that the store lists wins.
    std::string expected;
    for (const auto& name : list_profiles(dir_.path(), DeviceKind::Pedals))
        if (name != "Other" && expected.empty()) expected = name;
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(match_device_profile(device, dir_.path()), expected);
}

// Each profile differs from the device in one way: a clutch preset, a brake top dead zone of 5, a
// brake without a max force, or a throttle curve one point short; none of them matches.
TEST_F(ProfileMatching, PresetsTopDeadZoneAndMissingForceNeverMatch) {
    const PedalsConfigReport device = device_pedals();
    auto preset = text_of(device.clutch);
    preset.preset = 3;
    pedals("Preset", pedals_profile_text(text_of(device.throttle), text_of(device.brake), preset));
    auto brake_dz = text_of(device.brake);
    brake_dz.top_dz = 5;
    pedals("BrakeDz", pedals_profile_text(text_of(device.throttle), brake_dz, text_of(device.clutch)));
    auto no_force = text_of(device.brake);
    no_force.max_force.reset();
    pedals("NoForce", pedals_profile_text(text_of(device.throttle), no_force, text_of(device.clutch)));
    auto short_curve = text_of(device.throttle);
    short_curve.curve.pop_back();
    pedals("Short", pedals_profile_text(short_curve, text_of(device.brake), text_of(device.clutch)));
    EXPECT_EQ(match_device_profile(device, dir_.path()), "Unsaved Profile");
}

TEST_F(ProfileMatching, AProfileNestedTooDeepAfterAByteOrderMarkIsSkipped) {
    // A table header a hundred thousand tables deep (200 kB), which the parser would take
    // after skipping the mark: refused before it is parsed, and the file is left as it was.
    std::string path = "a";
    for (int i = 0; i < 100000; ++i) path += ".a";
    // A UTF-8 byte order mark, then one table header about 200 kB long.
    const std::string deep = "\xEF\xBB\xBF[" + path + "]\n";
    const PedalsConfigReport device = device_pedals();
    pedals("Deep", deep);
    EXPECT_EQ(match_device_profile(device, dir_.path()), "Unsaved Profile");
    pedals("Race", pedals_profile_text(text_of(device.throttle), text_of(device.brake), text_of(device.clutch)));
    // Skipping Deep does not end the search: Race, written afterwards, still matches.
    EXPECT_EQ(match_device_profile(device, dir_.path()), "Race");
    // Deep reads back byte for byte, so it was left untouched.
    EXPECT_EQ(read_profile_text(dir_.path(), DeviceKind::Pedals, "Deep").value(), deep);
}

TEST_F(ProfileMatching, BuiltInValuesAreUnsavedUnlessStored) {
    HandBrakeChannelConfig device{5, 5, 20, 0, {0, 20, 40, 60, 80, 100}, 5, {}, {}, {}};
    EXPECT_EQ(match_device_profile(device, dir_.path()), "Unsaved Profile");
    // This file holds the device's values, but the store never lists "Default Profile", so it
    // cannot be the match; the same text under another name can.
    handbrake("Default Profile", handbrake_profile_text({}));  // never listed
    EXPECT_EQ(match_device_profile(device, dir_.path()), "Unsaved Profile");
    handbrake("Mine", handbrake_profile_text({}));
    EXPECT_EQ(match_device_profile(device, dir_.path()), "Mine");
}

TEST_F(ProfileMatching, UnreadableOrBrokenProfilesAreSkipped) {
    // The loaders would turn these into the built-in or default values, which equal the device.
    HandBrakeChannelConfig device{5, 5, 20, 0, {0, 20, 40, 60, 80, 100}, 5, {}, {}, {}};
    handbrake("Broken", "[handbrake\nmax_force = ");
    handbrake("MissingKey", "[handbrake]\nmax_force = 5\n");
    // A directory with a .toml name, which cannot be read as a profile file.
    std::filesystem::create_directories(dir_.path() / "handbrake" / "Dir.toml");
    // The comment holds a byte that is not valid UTF-8.
    handbrake("Bytes", std::string("[handbrake]\n# \xFF\n"));
    EXPECT_EQ(match_device_profile(device, dir_.path()), "Unsaved Profile");

    HandbrakeText other;
    other.button_trigger = 9;
    handbrake("Trigger9", handbrake_profile_text(other));
    EXPECT_EQ(match_device_profile(device, dir_.path()), "Unsaved Profile");
    device.button_trigger = 9;
    // Once the device also holds trigger 9, Trigger9 matches, so that file was readable and only
    // differed.
    EXPECT_EQ(match_device_profile(device, dir_.path()), "Trigger9");
}

TEST(ProfileMatchingRace, AFileChangedJustBeforeItIsReadCountsAsItIsThen) {
    // The device holds the built-in values, which the store stands in for a missing file when a
    // profile is loaded. The listed profile holds other values; at the moment matching reads it,
    // the file is removed or replaced. Only a file that then reads and equals the device names it.
    namespace fs = std::filesystem;
    const HandBrakeChannelConfig device{5, 5, 20, 0, {0, 20, 40, 60, 80, 100}, 5, {}, {}, {}};
    HandbrakeText other;
    other.button_trigger = 9;
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> change;
        const char* name;
    };
    // Only a file that still reads and equals the device names it; removal, a directory, a FIFO or
    // a cut-short file give Unsaved Profile, and the FIFO case also needs matching not to wait on
    // a FIFO that no writer opens.
    const Case cases[] = {
        {"removed", [](const fs::path& f) { fs::remove(f); }, "Unsaved Profile"},
        {"replaced by a directory",
         [](const fs::path& f) {
             fs::remove(f);
             fs::create_directory(f);
         },
         "Unsaved Profile"},
        {"replaced by a FIFO",
         [](const fs::path& f) {
             fs::remove(f);
             ::mkfifo(f.c_str(), 0666);
         },
         "Unsaved Profile"},
        {"cut short", [](const fs::path& f) { write_file(f, "[handbrake]\nmax_force = 5\n"); }, "Unsaved Profile"},
        {"rewritten with the device's values", [](const fs::path& f) { write_file(f, handbrake_profile_text({})); },
         "Listed"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const fs::path file = dir.path() / "handbrake" / "Listed.toml";
        write_file(file, handbrake_profile_text(other));
        std::vector<fs::path> seen;
        // Records each path handed to the hook and applies the case's change just before that file
        // is read.
        const auto change = [&](const fs::path& about_to_read) {
            seen.push_back(about_to_read);
            c.change(about_to_read);
        };
        EXPECT_EQ(match_device_profile(device, dir.path(), change), c.name) << c.what;
        // The hook runs once, with the listed file's path.
        EXPECT_EQ(seen, std::vector<fs::path>{file}) << c.what;
    }
}

}  // namespace
}  // namespace quarven::testing
