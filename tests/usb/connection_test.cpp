// The connection dialogues the worker runs when it opens a device, driven through the
// simulated hidapi.

#include <gtest/gtest.h>

#include "profile_files.hpp"
#include "usb/colors.hpp"
#include "usb/connection.hpp"
#include "usb_fixture.hpp"
#include "worker_devices.hpp"

namespace quarven::testing {
namespace {

using Lines = std::vector<std::string>;

// Copies the six fields that a pedal profile file stores from a decoded channel into the
// profile-text form. A file written from these values matches what the simulated device answers,
// which is how the first test gets the profile name "Race".
PedalChannelText text_of(const PedalChannelConfig& c) {
    return {c.top_dz, c.bottom_dz, c.filter_level, c.max_force, c.output_curve_preset, c.output_curve};
}

// Scans the simulated hidapi's recorded calls and returns a copy of the first one with this
// function name and device path that also passes the predicate. A null predicate accepts every
// call. nullopt means no call matched, so callers check the result before using it.
std::optional<simhid::Call> first_call(const std::string& function, const std::string& path,
                                       const std::function<bool(const simhid::Call&)>& pred = nullptr) {
    for (auto& c : simhid::calls())
        if (c.function == function && c.path == path && (!pred || pred(c))) return c;
    return std::nullopt;
}

class Connection : public WorkerTest {};

TEST_F(Connection, PedalSetAnswersIsMatchedAndHandedOver) {
    const PedalsConfigReport device = sample_pedals();
    // The profile is built from the same channel values the device answers with, so the worker
    // should pick "Race" as the matching profile.
    write_file(profiles() / "pedals" / "Race.toml",
               pedals_profile_text(text_of(device.throttle), text_of(device.brake), text_of(device.clutch)));
    // The wide product string holds U+00E9, and the display name checked below is its UTF-8 form:
    // C3 A9 followed by the rest.
    simhid::add_device(pedals_device(std::wstring(L"P\u00e9dales Pro")));
    // The settings request is answered after 15 ms with the encoded sample report.
    simhid::respond_to(kPedals, kSettingsRequestPrefix, pedals_response(device), 15ms);
    // Live input streams from the start; the dialogue skips it.
    simhid::stream_input(kPedals, pedals_input({100, 200, 300, 400, 500, 600}), 2ms);

    // The timing is kept so the checks below can compare call times against settle_delay,
    // config_read_timeout and read_timeout.
    const WorkerTiming timing = fast_timing();
    WorkerRun& w = start(timing);
    ASSERT_TRUE(LineCapture::wait_for("Successfully connected to Pedals."));
    // Waiting for the sixth live level to read 600 ensures at least one live report has been
    // decoded after connecting, so live_levels can be compared whole below.
    ASSERT_TRUE(w.wait_state(
        [](const SharedDeviceState& s) { return s.pedals_status.connected && s.pedals_status.live_levels[5] == 600; }));

    // Exactly three lines, even though live input arrives throughout the dialogue: the found line
    // with vendor:product, the decoded report's debug text, and the connected line.
    EXPECT_EQ(LineCapture::out(),
              (Lines{"Found Pedals: 5487:5401", "Read config from Pedals: " + to_debug_string(device),
                     "Successfully connected to Pedals."}));
    EXPECT_EQ(LineCapture::err(), Lines{});

    const SharedDeviceState s = w.state();
    // The decoded answer waits in pending_report and must equal the report the simulated device
    // was built from.
    ASSERT_TRUE(s.pedals_status.pending_report);
    EXPECT_EQ(*s.pedals_status.pending_report, device);
    EXPECT_EQ(s.pedals_status.pending_profile_name, "Race");
    EXPECT_EQ(s.pedals_status.name,
              "P\xC3\xA9"
              "dales Pro");
    EXPECT_EQ(s.pedals_status.live_levels, (std::array<std::uint16_t, 6>{100, 200, 300, 400, 500, 600}));
    EXPECT_TRUE(s.any_connected);
    EXPECT_FALSE(s.handbrake_status.connected);
    EXPECT_FALSE(s.button_box_status.connected);

    // The request is the 64-byte settings request, written after the settle delay.
    const auto open = first_call("hid_open_path", kPedals);
    const auto request = first_call("hid_write", kPedals);
    ASSERT_TRUE(open && request);
    EXPECT_EQ(request->data, build_settings_request());
    EXPECT_GE(request->time - open->end, timing.settle_delay);
    // Reads during the dialogue use the configuration time-out, live reads their own; all 64 bytes.
    const auto dialogue_read = first_call("hid_read_timeout", kPedals);
    ASSERT_TRUE(dialogue_read);
    EXPECT_EQ(dialogue_read->timeout_ms, timing.config_read_timeout.count());
    const auto connected = LineCapture::find("Successfully connected to Pedals.");
    // Any read that starts after the connected line was printed is a live read, and it uses
    // read_timeout instead.
    const auto live_read =
        first_call("hid_read_timeout", kPedals, [&](const simhid::Call& c) { return c.time > connected->time; });
    ASSERT_TRUE(live_read);
    EXPECT_EQ(live_read->timeout_ms, timing.read_timeout.count());
    // Every read on every device asks for the full 64 bytes, dialogue and live reads alike.
    for (const auto& c : simhid::calls_to("hid_read_timeout")) EXPECT_EQ(c.length, 64u);
}

// Neither answer decodes: one is truncated to 30 bytes and the other carries report ID 0x01. The
// worker waits out its whole response window and still connects, just without a configuration.
TEST_F(Connection, SilentPedalSetIsStillConnected) {
    simhid::add_device(pedals_device());
    // A response one byte short and one with the wrong report ID are skipped like live input.
    simhid::respond_to(kPedals, kSettingsRequestPrefix, pedals_response(sample_pedals(), 30), 1ms);
    auto wrong_id = pedals_response(sample_pedals());
    wrong_id[0] = 0x01;
    simhid::respond_to(kPedals, kSettingsRequestPrefix, wrong_id, 2ms);
    const WorkerTiming timing = fast_timing();
    WorkerRun& w = start(timing);
    ASSERT_TRUE(LineCapture::wait_for("Successfully connected to Pedals."));
    ASSERT_TRUE(w.wait_state([](const SharedDeviceState& s) { return s.pedals_status.connected; }));

    EXPECT_EQ(LineCapture::out(), (Lines{"Found Pedals: 5487:5401", "Successfully connected to Pedals."}));
    EXPECT_EQ(LineCapture::err(), Lines{});
    const auto found = LineCapture::find("Found Pedals: 5487:5401");
    const auto connected = LineCapture::find("Successfully connected to Pedals.");
    // Since no valid answer ends the dialogue early, the connected line comes at least
    // settle_delay plus config_response_window after the found line.
    EXPECT_GE(connected->time - found->time, timing.settle_delay + timing.config_response_window);

    const SharedDeviceState s = w.state();
    // With no answer there is neither a report nor a profile name, not even "Unsaved Profile".
    EXPECT_FALSE(s.pedals_status.pending_report);
    EXPECT_FALSE(s.pedals_status.pending_profile_name);
    // The display name falls back to the default, as in DisplayNameNeedsValidText.
    EXPECT_EQ(s.pedals_status.name, "Drovanix Pedals");
}

TEST_F(Connection, AnswerAfterTheWindowIsNotTaken) {
    simhid::add_device(pedals_device());
    WorkerTiming timing = fast_timing();
    // The answer is scheduled 250 ms after the response window closes.
    simhid::respond_to(kPedals, kSettingsRequestPrefix, pedals_response(sample_pedals()),
                       timing.config_response_window + 250ms);
    WorkerRun& w = start(timing);
    ASSERT_TRUE(LineCapture::wait_for("Successfully connected to Pedals."));
    // The late answer is read by a live read and is never taken as configuration.
    ASSERT_TRUE(simhid::wait_until([] {
        for (const auto& c : simhid::calls_to("hid_read_timeout"))
            if (c.result == 64) return true;
        return false;
    }));
    ASSERT_TRUE(w.wait_state([](const SharedDeviceState& s) { return s.pedals_status.connected; }));
    EXPECT_EQ(LineCapture::count_prefix("Read config from Pedals: "), 0);
    EXPECT_FALSE(w.state().pedals_status.pending_report);
}

// Each device fails a different step: a write error for the pedals, a read error for the
// handbrake, and a 10-byte short write of the box's slot request. Each failure is printed once to
// stderr, in device order. Every device still counts as connected, and hid_close is never called.
TEST_F(Connection, FailedRequestsAndReadsArePrintedAndTheDevicesStayOpen) {
    simhid::add_device(pedals_device());
    simhid::add_device(handbrake_device());
    simhid::add_device(button_box_device(std::wstring(L"Box")));
    simhid::fail_write(kPedals, simhid::starts_with(kSettingsRequestPrefix), L"pipe broke");
    simhid::fail_read(kHandbrake, L"read broke");
    simhid::short_write(kButtonBox, simhid::starts_with(kSlotRequestPrefix), 10);
    WorkerRun& w = start();
    ASSERT_TRUE(w.wait_state([](const SharedDeviceState& s) {
        return s.pedals_status.connected && s.handbrake_status.connected && s.button_box_status.connected;
    }));
    EXPECT_EQ(LineCapture::err(),
              (Lines{"Failed to read pedal config: hidapi error: pipe broke",
                     "Failed to read handbrake config: hidapi error: read broke",
                     "Failed to read ButtonBox config: hidapi error: short write (10 of 64 bytes)"}));
    EXPECT_EQ(LineCapture::out(), (Lines{"Found Pedals: 5487:5401", "Successfully connected to Pedals.",
                                         "Found Handbrake: 5479:5402", "Successfully connected to Handbrake.",
                                         "Found ButtonBox: 5487:5402", "Successfully connected to ButtonBox."}));
    const SharedDeviceState s = w.state();
    EXPECT_EQ(s.pedals_status.name, "Drovanix Pedals");
    EXPECT_EQ(s.handbrake_status.name, "Drovanix Handbrake");
    EXPECT_EQ(s.button_box_status.name, "Box");
    // After a failed dialogue there is no handbrake configuration, no slot index and no box
    // profile name.
    EXPECT_FALSE(s.handbrake_status.pending_config);
    EXPECT_FALSE(s.button_box_status.profile_index);
    EXPECT_FALSE(s.button_box_status.pending_profile_name);
    EXPECT_TRUE(simhid::calls_to("hid_close").empty());
    // No LED writes for a box that gave no slot.
    EXPECT_EQ(simhid::writes_to(kButtonBox).size(), 0u);
}

TEST_F(Connection, ButtonBoxReadFailureIsPrinted) {
    simhid::add_device(button_box_device());
    simhid::fail_read(kButtonBox, L"gone");
    WorkerRun& w = start();
    ASSERT_TRUE(w.wait_state([](const SharedDeviceState& s) { return s.button_box_status.connected; }));
    EXPECT_EQ(LineCapture::err(), Lines{"Failed to read ButtonBox config: hidapi error: gone"});
    EXPECT_EQ(w.state().button_box_status.name, "Drovanix Button Box");
}

// The stored Drift profile holds the same values as sample_handbrake, as the printed read line
// shows (max_force 45, bottom_dz 6, filter 19, the curve and trigger 12). That match makes "Drift"
// the pending profile.
TEST_F(Connection, HandbrakeAnswersAndStreamsInput) {
    const HandBrakeChannelConfig device = sample_handbrake();
    HandbrakeText stored;
    stored.max_force = 45;
    stored.bottom_dz = 6;
    stored.filter_level = 19;
    stored.curve = {0, 15, 35, 55, 80, 100};
    stored.button_trigger = 12;
    write_file(profiles() / "handbrake" / "Drift.toml", handbrake_profile_text(stored));
    simhid::add_device(handbrake_device(std::wstring(L"")));
    simhid::respond_to(kHandbrake, kSettingsRequestPrefix, handbrake_response(device), 5ms);
    // The input is streamed with the pressed flag and the values 0x1234 then 0x5678. live_levels
    // reads them back in the other order, as decode_test's HandbrakeSecondValueComesFirst checks.
    simhid::stream_input(kHandbrake, handbrake_input(true, 0x1234, 0x5678), 2ms);
    WorkerRun& w = start();
    // A pressed button can only come from a decoded live report, so the state is complete once
    // this holds.
    ASSERT_TRUE(w.wait_state([](const SharedDeviceState& s) { return s.handbrake_status.button_pressed; }));
    EXPECT_EQ(LineCapture::out(),
              (Lines{"Found Handbrake: 5479:5402",
                     "Read config from Handbrake: HandBrakeChannelConfig { max_force: 45, bottom_dz: 6, filter_level: "
                     "19, output_curve_preset: 0, output_curve: [0, 15, 35, 55, 80, 100], button_trigger: 12, "
                     "display_points: None, animation_target: None, dragging_point_index: None }",
                     "Successfully connected to Handbrake."}));
    const SharedDeviceState s = w.state();
    EXPECT_EQ(s.handbrake_status.pending_config, device);
    EXPECT_EQ(s.handbrake_status.pending_profile_name, "Drift");
    EXPECT_EQ(s.handbrake_status.name, "Drovanix Handbrake");  // empty product string
    EXPECT_EQ(s.handbrake_status.live_levels, (std::array<std::uint16_t, 2>{0x5678, 0x1234}));
    EXPECT_TRUE(s.handbrake_status.connected);
}

// With no stored profile matching the answer, the pending name is "Unsaved Profile" and not empty.
TEST_F(Connection, UnsavedProfileWhenNothingMatches) {
    simhid::add_device(handbrake_device());
    simhid::respond_to(kHandbrake, kSettingsRequestPrefix, handbrake_response(sample_handbrake()));
    WorkerRun& w = start();
    ASSERT_TRUE(w.wait_state([](const SharedDeviceState& s) { return s.handbrake_status.connected; }));
    EXPECT_EQ(w.state().handbrake_status.pending_profile_name, "Unsaved Profile");
}

// Thirty colours, mostly #FF112233. Entry 0 is full red, and entry 28 is written with six hex
// digits.
const std::vector<std::string> kEveColors = [] {
    std::vector<std::string> c(30, "#FF112233");
    c[0] = "#FFFF0000";
    c[28] = "#00FF00";
    c[29] = "#FFFFFFFF";  // a 30th colour: published, never sent
    return c;
}();

TEST_F(Connection, ButtonBoxSlotSelectsItsProfileAndSyncsTheLeds) {
    // Of the three files mentioning 7, the test expects only "+7-Eve" to be taken for slot 7; "7"
    // and "x7-A" are not.
    write_file(profiles() / "button_box" / "+7-Eve.toml", button_box_profile_text(50, kEveColors));
    write_file(profiles() / "button_box" / "7.toml", button_box_profile_text(100, {"#FFFFFF"}));
    write_file(profiles() / "button_box" / "x7-A.toml", button_box_profile_text(100, {"#FFFFFF"}));
    simhid::add_device(button_box_device(std::wstring(L"Button Box")));
    simhid::respond_to(kButtonBox, kSlotRequestPrefix, slot_response(7), 10ms);
    simhid::stream_input(kButtonBox, button_box_input(0xA1B2C3D4), 3ms);
    WorkerRun& w = start();
    ASSERT_TRUE(w.wait_state([](const SharedDeviceState& s) { return s.button_box_status.live_input == 0xA1B2C3D4; }));

    EXPECT_EQ(LineCapture::out(),
              (Lines{"Found ButtonBox: 5487:5402", "Read config from ButtonBox: Index 7",
                     "Synced LEDs for profile '+7-Eve' to device", "Successfully connected to ButtonBox."}));
    EXPECT_EQ(LineCapture::err(), Lines{});
    // Brightness 50 scales each channel and drops the fraction: red 255 becomes 127, and 0x11,
    // 0x22, 0x33 (17, 34, 51) become 8, 17, 25. The leading FF does not reach the result.
    const std::vector<Rgb> scaled = led_colors_from_profile(kEveColors, 50);
    ASSERT_EQ(scaled.size(), 30u);
    EXPECT_EQ(scaled[0], (Rgb{127, 0, 0}));
    EXPECT_EQ(scaled[1], (Rgb{8, 17, 25}));

    const SharedDeviceState s = w.state();
    EXPECT_EQ(s.button_box_status.profile_index, 7);
    EXPECT_EQ(s.button_box_status.pending_profile_name, "+7-Eve");
    EXPECT_EQ(s.button_box_status.led_colors, scaled);
    EXPECT_EQ(s.button_box_status.name, "Button Box");
    EXPECT_TRUE(s.button_box_status.connected);

    // The box receives the slot request first, then the LED reports built from the scaled colours,
    // in that order and nothing else.
    std::vector<Bytes> expected{build_slot_request()};
    for (auto& r : build_led_reports(scaled)) expected.push_back(r);
    EXPECT_EQ(simhid::writes_to(kButtonBox), expected);
    // Slot reads use their own time-out.
    EXPECT_EQ(simhid::calls_to("hid_read_timeout").front().timeout_ms, fast_timing().slot_read_timeout.count());
}

// A file name with a line feed is the slot's profile like any other; printed, it stays on its
// line.
TEST_F(Connection, AProfileNameWithControlCharactersIsPrintedEscaped) {
    // The file name contains a real line feed, and it still selects slot 6.
    write_file(profiles() / "button_box" / "6-a\nb.toml", button_box_profile_text(100, {"#FF0000FF"}));
    simhid::add_device(button_box_device());
    simhid::respond_to(kButtonBox, kSlotRequestPrefix, slot_response(6));
    WorkerRun& w = start();
    ASSERT_TRUE(LineCapture::wait_for("Successfully connected to ButtonBox."));
    EXPECT_EQ(LineCapture::out(),
              (Lines{"Found ButtonBox: 5487:5402", "Read config from ButtonBox: Index 6",
                     "Synced LEDs for profile '6-a\\nb' to device", "Successfully connected to ButtonBox."}));
    // The stored name keeps the raw line feed; only the printed line escapes it.
    EXPECT_EQ(w.state().button_box_status.pending_profile_name, "6-a\nb") << "only the printed text is escaped";
}

// Slot 255 takes the built-in "255-Default" even though a 255-Custom.toml file exists on disk.
TEST_F(Connection, Slot255TakesTheBuiltInProfileWithoutReadingTheDirectory) {
    write_file(profiles() / "button_box" / "255-Custom.toml", button_box_profile_text(100, {"#FFFFFF"}));
    simhid::add_device(button_box_device());
    simhid::respond_to(kButtonBox, kSlotRequestPrefix, slot_response(255));
    WorkerRun& w = start();
    ASSERT_TRUE(LineCapture::wait_for("Successfully connected to ButtonBox."));
    EXPECT_EQ(LineCapture::out(),
              (Lines{"Found ButtonBox: 5487:5402", "Read config from ButtonBox: Index 255",
                     "Synced LEDs for profile '255-Default' to device", "Successfully connected to ButtonBox."}));
    const SharedDeviceState s = w.state();
    EXPECT_EQ(s.button_box_status.pending_profile_name, "255-Default");
    EXPECT_EQ(s.button_box_status.profile_index, 255);
    // The built-in profile's 30 colours, the first green; only 29 reach the LEDs.
    ASSERT_EQ(s.button_box_status.led_colors.size(), 30u);
    EXPECT_EQ(s.button_box_status.led_colors[0], (Rgb{0, 255, 0}));
    const auto writes = simhid::writes_to(kButtonBox);
    // Four writes: the slot request and three LED reports. In the first LED report, bytes 2 and 3
    // are expected to be 0 and 255, the red and green of the green first colour.
    ASSERT_EQ(writes.size(), 4u);
    EXPECT_EQ(writes[1][2], 0);
    EXPECT_EQ(writes[1][3], 255);
    // Connecting never writes a profile file.
    EXPECT_FALSE(std::filesystem::exists(profiles() / "button_box" / "255-Default.toml"));
}

// An index with no stored profile falls back to "255-Default". profile_index still records the 9
// the device reported.
TEST_F(Connection, UnknownSlotFallsBackToDefault) {
    write_file(profiles() / "button_box" / "3-Race.toml", button_box_profile_text(100, {"#FFFFFF"}));
    simhid::add_device(button_box_device());
    simhid::respond_to(kButtonBox, kSlotRequestPrefix, slot_response(9));
    WorkerRun& w = start();
    ASSERT_TRUE(LineCapture::wait_for("Successfully connected to ButtonBox."));
    EXPECT_EQ(LineCapture::out(),
              (Lines{"Found ButtonBox: 5487:5402", "Read config from ButtonBox: Index 9",
                     "Unknown Index 9, falling back to Default", "Synced LEDs for profile '255-Default' to device",
                     "Successfully connected to ButtonBox."}));
    EXPECT_EQ(w.state().button_box_status.pending_profile_name, "255-Default");
    EXPECT_EQ(w.state().button_box_status.profile_index, 9);
}

TEST_F(Connection, LedSyncFailuresAreSilent) {
    simhid::add_device(button_box_device());
    simhid::respond_to(kButtonBox, kSlotRequestPrefix, slot_response(255));
    // The write of the report starting 03 04 fails, yet nothing goes to stderr and the synced line
    // is still printed once. The remaining LED write is still attempted, so the count stays at
    // four.
    simhid::fail_write(kButtonBox, simhid::starts_with({0x03, 0x04}), L"bank 2 lost");
    WorkerRun& w = start();
    ASSERT_TRUE(LineCapture::wait_for("Successfully connected to ButtonBox."));
    EXPECT_EQ(LineCapture::err(), Lines{});
    EXPECT_EQ(LineCapture::count("Synced LEDs for profile '255-Default' to device"), 1);
    EXPECT_EQ(simhid::calls_to("hid_write").size(), 4u);  // request and all three banks
    EXPECT_EQ(w.state().button_box_status.led_colors.size(), 30u);
}

TEST_F(Connection, DisplayNameNeedsValidText) {
    struct Case {
        std::optional<std::wstring> product;
        std::string name;
    };
    // The first four cases fall back to the default name: no product string, an empty one, a lone
    // surrogate, and a value beyond U+10FFFF. A valid character outside the BMP is kept and
    // encoded as four UTF-8 bytes.
    const Case cases[] = {
        {std::nullopt, "Drovanix Pedals"},
        {std::wstring(L""), "Drovanix Pedals"},
        {std::wstring(L"Bad \xD800 surrogate"), "Drovanix Pedals"},
        {std::wstring(1, static_cast<wchar_t>(0x110000)), "Drovanix Pedals"},
        {std::wstring(L"Pedals \U0001F3CE"), "Pedals \xF0\x9F\x8F\x8E"},
    };
    for (const auto& c : cases) {
        // A null product pointer is passed to wide_to_utf8 for the nullopt case.
        const HidEntry entry{"/x", 0x5487, 0x5401, wide_to_utf8(c.product ? c.product->c_str() : nullptr)};
        EXPECT_EQ(display_name(entry, "Drovanix Pedals"), c.name);
    }
}

}  // namespace
}  // namespace quarven::testing
