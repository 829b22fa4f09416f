// The worker loop: start-up and its failures, device search, unplugging, commands, and the
// publication rules of the shared state.

#include <gtest/gtest.h>

#include <set>

#include "profile_files.hpp"
#include "usb_fixture.hpp"
#include "worker_devices.hpp"

namespace quarven::testing {
namespace {

using Lines = std::vector<std::string>;

// The error text the simulator gives when a removed device is read; tests append it to "Error
// reading <device>: ".
const char* const kDisconnectText = "hidapi error: hid_read_timeout: unexpected poll error (device disconnected)";

// Adds start-up helpers and write counters to WorkerTest, which owns worker_ and the start() used
// here.
class Worker : public WorkerTest {
protected:
    // Opens a silent pedal set and handbrake (they answer nothing) and waits until both are published.
    WorkerRun& start_with_pedals_and_handbrake() {
        simhid::add_device(pedals_device());
        simhid::add_device(handbrake_device());
        WorkerRun& w = start();
        EXPECT_TRUE(w.wait_state(
            [](const SharedDeviceState& s) { return s.pedals_status.connected && s.handbrake_status.connected; }));
        // Clearing after both connect leaves only the lines caused by what the test does next.
        LineCapture::clear();
        return w;
    }
    // A zero period streams nothing; any other period streams button_box_input(1) at that rate, so
    // live reads return data.
    WorkerRun& start_with_button_box(Millis stream_period = Millis{0}) {
        simhid::add_device(button_box_device());
        if (stream_period.count()) simhid::stream_input(kButtonBox, button_box_input(1), stream_period);
        WorkerRun& w = start();
        EXPECT_TRUE(w.wait_state([](const SharedDeviceState& s) { return s.button_box_status.connected; }));
        LineCapture::clear();
        return w;
    }
    // Waits until `n` hid_write calls have been made to the path in all.
    static bool wait_writes(const std::string& path, std::size_t n) {
        // Counts over the whole call log, not from a mark, so callers pass the total they expect.
        return simhid::wait_until([&] {
            std::size_t count = 0;
            for (auto& c : simhid::calls_to("hid_write"))
                if (c.path == path) ++count;
            return count >= n;
        });
    }
    // A snapshot of the current total, used as a "before" value to count the writes a command
    // adds.
    static std::size_t write_calls(const std::string& path) {
        std::size_t count = 0;
        for (auto& c : simhid::calls_to("hid_write"))
            if (c.path == path) ++count;
        return count;
    }
};

// ---- Start-up ------------------------------------------------------------------------------

TEST_F(Worker, EmptyMachineKeepsTheWorkerRunning) {
    WorkerRun& w = start();
    // Five enumerations with nothing found show the loop keeps searching.
    ASSERT_TRUE(simhid::wait_until([] { return simhid::calls_to("hid_enumerate").size() >= 5; }));
    EXPECT_FALSE(w.finished());
    // An empty machine prints no line on either stream.
    EXPECT_EQ(LineCapture::all().size(), 0u);
    EXPECT_EQ(simhid::calls_to("hid_init").size(), 1u);
    // Every pass publishes while no device is open: flags written behind its back are reset.
    {
        // The guard holds the write lock until the end of this block; the worker cannot publish
        // while it is held.
        auto guard = w.shared()->write();
        guard->any_connected = true;
        guard->pedals_status.connected = true;
        guard->button_box_status.connected = true;
    }
    ASSERT_TRUE(w.wait_state([](const SharedDeviceState& s) {
        return !s.any_connected && !s.pedals_status.connected && !s.button_box_status.connected;
    }));
    const SharedDeviceState s = w.state();
    // With no device ever opened, colours and names stay at their empty defaults.
    EXPECT_TRUE(s.button_box_status.led_colors.empty());
    EXPECT_EQ(s.pedals_status.name, "");
}

TEST_F(Worker, EnumerationWithoutErrorTextIsNotAFailure) {
    // With hid_error returning no text, an enumeration is not treated as failed and nothing is
    // printed.
    simhid::hid_error_returns_null(true);
    WorkerRun& w = start();
    ASSERT_TRUE(simhid::wait_until([] { return simhid::calls_to("hid_enumerate").size() >= 3; }));
    EXPECT_FALSE(w.finished());
    EXPECT_EQ(LineCapture::all().size(), 0u);
}

TEST_F(Worker, InitFailureEndsTheWorkerWithoutPublishing) {
    struct Case {
        int init_result;
        std::optional<std::wstring> enumerate_failure;
        std::string line;
    };
    // The first case fails in hid_init, which has fixed text; the second gets through init and
    // fails in the enumeration, whose text is printed after "hidapi error: ".
    const Case cases[] = {
        {-1, std::nullopt, "Failed to initialize HID API: Failed to initialize hidapi"},
        {0, std::wstring(L"Couldn't create udev context"),
         "Failed to initialize HID API: hidapi error: Couldn't create udev context"},
    };
    for (const auto& c : cases) {
        simhid::reset();
        // Without this the start-up would be remembered from the previous case and hid_init would
        // not be called again.
        detail::forget_hid_library_start();
        LineCapture::clear();
        simhid::set_init_result(c.init_result);
        simhid::set_enumerate_failure(c.enumerate_failure);
        simhid::add_device(pedals_device());
        SharedState preset = make_shared_state();
        // Any publication with no device open would reset this flag, so finding it still true
        // proves the worker published nothing.
        preset->write()->any_connected = true;  // a publication would reset it
        WorkerRun& w = start(fast_timing(), preset);
        ASSERT_TRUE(w.wait_finished());
        EXPECT_EQ(LineCapture::err(), Lines{c.line});
        EXPECT_EQ(LineCapture::out(), Lines{});
        EXPECT_TRUE(w.state().any_connected);
        // A present device is never opened after a failed start-up.
        EXPECT_TRUE(simhid::calls_to("hid_open_path").empty());
        // Later sends fail and hand the command back untouched.
        const DeviceCommand command = WriteConfigCommand{0, {1, 2, 3}};
        // Sending on the closed channel returns a failure that carries the message and the
        // unchanged command.
        auto failed = w.sender().send(command);
        ASSERT_TRUE(failed);
        EXPECT_EQ(failed->message, "sending on a closed channel");
        EXPECT_EQ(failed->command, command);
    }
}

TEST_F(Worker, HidInitIsCalledOncePerProcess) {
    WorkerRun& w = start();
    ASSERT_TRUE(simhid::wait_until([] { return simhid::calls_to("hid_enumerate").size() >= 2; }));
    ASSERT_TRUE(w.stop());
    EXPECT_EQ(simhid::calls_to("hid_init").size(), 1u);
    // The first run is destroyed before the simulator's log is cleared, so every call counted
    // afterwards comes from the second run.
    worker_.reset();
    simhid::reset();
    WorkerRun& again = start();
    ASSERT_TRUE(simhid::wait_until([] { return simhid::calls_to("hid_enumerate").size() >= 2; }));
    EXPECT_FALSE(again.finished());
    // Zero calls in the fresh log means the second run reused the start made by the first.
    EXPECT_EQ(simhid::calls_to("hid_init").size(), 0u);
}

// ---- Device search ---------------------------------------------------------------------------

TEST_F(Worker, FirstSearchWaitsOneIntervalAfterStart) {
    simhid::add_device(pedals_device());
    WorkerTiming timing = fast_timing();
    // A short interval keeps the test quick while making the wait measurable.
    timing.discovery_interval = 300ms;
    WorkerRun& w = start(timing);
    ASSERT_TRUE(LineCapture::wait_for("Found Pedals: 5487:5401"));
    const auto enumerations = simhid::calls_to("hid_enumerate");
    ASSERT_GE(enumerations.size(), 3u);  // start-up enumerates twice, then the first search
    EXPECT_GE(enumerations[2].time - enumerations[0].end, timing.discovery_interval);
    // The first "Found" line also comes at least one interval after the worker started.
    EXPECT_GE(LineCapture::find("Found Pedals: 5487:5401")->time - w.started(), timing.discovery_interval);
    // Later searches start at least one interval after the previous one ended.
    ASSERT_TRUE(simhid::wait_until([] { return simhid::calls_to("hid_enumerate").size() >= 5; }));
    const auto later = simhid::calls_to("hid_enumerate");
    // From the first search on, each enumeration starts at least one interval after the previous
    // one ended.
    for (std::size_t i = 3; i < later.size(); ++i)
        EXPECT_GE(later[i].time - later[i - 1].end, timing.discovery_interval);
}

TEST_F(Worker, UnopenableDeviceIsReportedAtEverySearchAndTheWalkGoesOn) {
    simhid::add_device(pedals_device(std::nullopt, "/dev/hidraw-locked"));
    // Opening this path returns -1.
    simhid::fail_open("/dev/hidraw-locked", -1);
    WorkerRun& w = start();
    // Three reports mean the same locked device is retried and reported in every search.
    ASSERT_TRUE(LineCapture::wait_for("Device found but failed to open. Waiting for permissions...", 3));
    // Each failed open prints exactly one "Found" line on the output stream for its one error
    // line.
    EXPECT_EQ(LineCapture::count("Found Pedals: 5487:5401", LineStream::Out),
              LineCapture::count("Device found but failed to open. Waiting for permissions...", LineStream::Err));
    EXPECT_FALSE(w.state().pedals_status.connected);

    // A second matching entry further down the list is opened in the same search.
    simhid::add_device({"/dev/hidraw-other", 0x0001, 0x07E7, std::nullopt});
    ASSERT_TRUE(LineCapture::wait_for("Successfully connected to Pedals."));
    const auto lines = LineCapture::all();
    auto it = std::find_if(lines.begin(), lines.end(), [](auto& l) { return l.text == "Found Pedals: 0001:07e7"; });
    ASSERT_NE(it, lines.end());
    ASSERT_GE(it - lines.begin(), 2);
    EXPECT_EQ((it - 1)->text, "Device found but failed to open. Waiting for permissions...");
    // The order shows the worker moved on to the next entry within the same search instead of
    // stopping at the failure.
    EXPECT_EQ((it - 2)->text, "Found Pedals: 5487:5401");
}

TEST_F(Worker, FirstMatchingEntryThatOpensIsUsed) {
    // Same product id but another vendor, so this entry is not taken as pedals.
    simhid::add_device({"/dev/hidraw-unrelated", 0x1234, 0x5401, std::nullopt});
    simhid::add_device(pedals_device(std::wstring(L"First")));
    simhid::add_device(pedals_device(std::wstring(L"Second"), "/dev/hidraw-second"));
    WorkerRun& w = start();
    ASSERT_TRUE(w.wait_state([](const SharedDeviceState& s) { return s.pedals_status.connected; }));
    // Six enumerations give several searches after the connection; the single "Found" line shows
    // an open device is not found again.
    ASSERT_TRUE(simhid::wait_until([] { return simhid::calls_to("hid_enumerate").size() >= 6; }));
    EXPECT_EQ(w.state().pedals_status.name, "First");
    EXPECT_EQ(LineCapture::count("Found Pedals: 5487:5401"), 1);
    // Neither the unrelated entry nor the second pedal set is ever opened.
    for (const auto& c : simhid::calls_to("hid_open_path")) EXPECT_EQ(c.path, kPedals);
}

TEST_F(Worker, AllThreeKindsAreFoundInOrderByTheirIds) {
    // Product 5402 is the handbrake under vendor 5479 and the button box under vendor 5487.
    simhid::add_device(button_box_device());
    simhid::add_device(handbrake_device());
    simhid::add_device(pedals_device());
    WorkerRun& w = start();
    ASSERT_TRUE(w.wait_state([](const SharedDeviceState& s) {
        return s.pedals_status.connected && s.handbrake_status.connected && s.button_box_status.connected;
    }));
    EXPECT_TRUE(w.state().any_connected);
    const Lines found{"Found Pedals: 5487:5401", "Found Handbrake: 5479:5402", "Found ButtonBox: 5487:5402"};
    Lines seen;
    for (auto& l : LineCapture::out())
        if (l.starts_with("Found ")) seen.push_back(l);
    EXPECT_EQ(seen, found);
}

TEST_F(Worker, RefreshFailureKeepsOpenDevices) {
    simhid::add_device(pedals_device());
    simhid::stream_input(kPedals, pedals_input({1, 2, 3, 4, 5, 6}), 2ms);
    WorkerRun& w = start();
    ASSERT_TRUE(w.wait_state([](const SharedDeviceState& s) { return s.pedals_status.connected; }));
    // From now on every enumeration fails with this text.
    simhid::set_enumerate_failure(std::wstring(L"udev went away"));
    // Two such lines show the error repeats at each search while the worker keeps running.
    ASSERT_TRUE(LineCapture::wait_for("Error refreshing devices: hidapi error: udev went away", 2));
    EXPECT_TRUE(simhid::calls_to("hid_close").empty());
    EXPECT_TRUE(w.state().pedals_status.connected);
    // Lets the rest of the run enumerate normally again.
    simhid::set_enumerate_failure(std::nullopt);
}

TEST_F(Worker, UnpluggedPedalsAreClosedAndFoundAgain) {
    PedalsConfigReport first = sample_pedals();
    PedalsConfigReport second = sample_pedals();
    // Differs from first only in this field, so the test can tell which configuration was
    // published.
    second.throttle.filter_level = 99;
    simhid::add_device(pedals_device(std::wstring(L"Pedals A")));
    simhid::respond_to(kPedals, kSettingsRequestPrefix, pedals_response(first));
    simhid::stream_input(kPedals, pedals_input({11, 12, 13, 14, 15, 16}), 2ms);
    WorkerRun& w = start();
    // A published live level of 11 shows the streamed input is being read.
    ASSERT_TRUE(w.wait_state([](const SharedDeviceState& s) { return s.pedals_status.live_levels[0] == 11; }));

    // The next read of the pedals fails with kDisconnectText.
    simhid::remove_device(kPedals);
    ASSERT_TRUE(LineCapture::wait_for(std::string("Error reading pedals: ") + kDisconnectText));
    EXPECT_EQ(LineCapture::find(std::string("Error reading pedals: ") + kDisconnectText)->stream, LineStream::Err);
    ASSERT_TRUE(w.wait_state([](const SharedDeviceState& s) { return !s.pedals_status.connected; }));
    // The failed read closes the handle once.
    EXPECT_EQ(simhid::calls_to("hid_close").size(), 1u);
    SharedDeviceState s = w.state();
    EXPECT_FALSE(s.any_connected);
    EXPECT_EQ(s.pedals_status.name, "Pedals A");        // kept
    EXPECT_EQ(s.pedals_status.live_levels[0], 11);      // kept
    EXPECT_EQ(*s.pedals_status.pending_report, first);  // not taken yet

    // Plugged in again: the whole dialogue runs again, and its configuration replaces the one
    // still waiting.
    simhid::add_device(pedals_device(std::wstring(L"Pedals B")));
    // The reconnection's settings request is answered with second.
    simhid::respond_to(kPedals, kSettingsRequestPrefix, pedals_response(second));
    ASSERT_TRUE(LineCapture::wait_for("Successfully connected to Pedals.", 2));
    ASSERT_TRUE(w.wait_state([](const SharedDeviceState& s) { return s.pedals_status.connected; }));
    s = w.state();
    // Exactly one read-config line for second shows the settings dialogue ran again on
    // reconnection.
    EXPECT_EQ(LineCapture::count("Read config from Pedals: " + to_debug_string(second)), 1);
    EXPECT_EQ(*s.pedals_status.pending_report, second);
    EXPECT_EQ(s.pedals_status.name, "Pedals B");
}

TEST_F(Worker, ButtonBoxKeepsItsSlotAcrossASilentReconnection) {
    // The slot 3 answer below makes the worker load this file, giving the pending name "3-Race"
    // and a single red colour.
    write_file(profiles() / "button_box" / "3-Race.toml", button_box_profile_text(100, {"#FF0000"}));
    simhid::add_device(button_box_device());
    simhid::respond_to(kButtonBox, kSlotRequestPrefix, slot_response(3));
    simhid::stream_input(kButtonBox, button_box_input(5), 2ms);
    WorkerRun& w = start();
    ASSERT_TRUE(w.wait_state([](const SharedDeviceState& s) { return s.button_box_status.live_input == 5; }));
    simhid::remove_device(kButtonBox);
    ASSERT_TRUE(LineCapture::wait_for(std::string("Error reading button box: ") + kDisconnectText));
    ASSERT_TRUE(w.wait_state([](const SharedDeviceState& s) { return !s.button_box_status.connected; }));

    // The slot is not asked for again, so what the worker still knows from the first connection
    // must be kept.
    simhid::add_device(button_box_device());  // answers no slot request this time
    simhid::stream_input(kButtonBox, button_box_input(6), 2ms);
    ASSERT_TRUE(w.wait_state([](const SharedDeviceState& s) { return s.button_box_status.live_input == 6; }));
    const SharedDeviceState s = w.state();
    EXPECT_TRUE(s.button_box_status.connected);
    EXPECT_EQ(s.button_box_status.profile_index, 3);
    EXPECT_EQ(s.button_box_status.pending_profile_name, "3-Race");
    EXPECT_EQ(s.button_box_status.led_colors, std::vector<Rgb>{(Rgb{255, 0, 0})});
    // One read-config line shows the slot was read only at the first connection.
    EXPECT_EQ(LineCapture::count("Read config from ButtonBox: Index 3"), 1);
}

TEST_F(Worker, HandbrakeReadErrorClosesIt) {
    simhid::add_device(handbrake_device());
    WorkerRun& w = start();
    ASSERT_TRUE(w.wait_state([](const SharedDeviceState& s) { return s.handbrake_status.connected; }));
    // Reads of the handbrake now fail with EIO.
    simhid::fail_read(kHandbrake, L"EIO");
    ASSERT_TRUE(LineCapture::wait_for("Error reading handbrake: hidapi error: EIO"));
    ASSERT_TRUE(w.wait_state([](const SharedDeviceState& s) { return !s.handbrake_status.connected; }));
    // Still plugged in, so the next search opens it again.
    ASSERT_TRUE(LineCapture::wait_for("Successfully connected to Handbrake.", 2));
}

// ---- Commands ----------------------------------------------------------------------------------

TEST_F(Worker, ConfigAndCalibrationCommandsWriteTheirReports) {
    start_with_pedals_and_handbrake();
    const Report brake =
        build_pedal_channel_report(CHANNEL_BRAKE, 0, 5, 20, std::vector<std::uint32_t>{0, 20, 40, 60, 80, 100}, 60);
    const Report handbrake = build_handbrake_report(5, 5, 20, std::vector<std::uint32_t>{0, 20, 40, 60, 80, 100}, 5);
    struct Case {
        DeviceCommand command;
        std::string path;
        Bytes bytes;
        std::string ok;
        std::string failed;
    };
    // Device index 0 is the pedals and 1 the handbrake; each case lists the bytes expected on the
    // wire and the two lines that report success and failure.
    const std::vector<Case> cases{
        {WriteConfigCommand{0, brake}, kPedals, brake, "Config sent to Pedals successfully.",
         "Failed to write config to Pedals: "},
        {WriteConfigCommand{0, build_commit_report()}, kPedals, build_commit_report(),
         "Config sent to Pedals successfully.", "Failed to write config to Pedals: "},
        {WriteConfigCommand{1, handbrake}, kHandbrake, handbrake, "Config sent to Handbrake successfully.",
         "Failed to write config to Handbrake: "},
        {StartCalibrationCommand{0}, kPedals, build_start_calibration_report(), "Started calibration on Pedals.",
         "Failed to start calibration on Pedals: "},
        {StartCalibrationCommand{1}, kHandbrake, build_start_calibration_report(), "Started calibration on Handbrake.",
         "Failed to start calibration on Handbrake: "},
        {StopCalibrationCommand{0}, kPedals, build_stop_calibration_report(), "Stopped calibration on Pedals.",
         "Failed to stop calibration on Pedals: "},
        {StopCalibrationCommand{1}, kHandbrake, build_stop_calibration_report(), "Stopped calibration on Handbrake.",
         "Failed to stop calibration on Handbrake: "},
    };
    // Each case is sent three times: once succeeding, once with a failed write and once with a
    // short write.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ok);
        LineCapture::clear();
        const std::size_t before = write_calls(c.path);
        worker_->send(c.command);
        ASSERT_TRUE(LineCapture::wait_for(c.ok));
        EXPECT_EQ(LineCapture::find(c.ok)->stream, LineStream::Out);
        const auto writes = simhid::writes_to(c.path);
        // Exactly one write per command, and its bytes equal the report built for it.
        ASSERT_EQ(write_calls(c.path), before + 1);
        EXPECT_EQ(writes.back(), c.bytes);

        // Writes to this path whose bytes begin with the case's report now fail with EPIPE.
        simhid::fail_write(c.path, simhid::starts_with(c.bytes), L"EPIPE");
        worker_->send(c.command);
        ASSERT_TRUE(LineCapture::wait_for(c.failed + "hidapi error: EPIPE"));
        EXPECT_EQ(LineCapture::find(c.failed + "hidapi error: EPIPE")->stream, LineStream::Err);

        // The write now reports only 1 byte written; the line then gives the full report size as
        // the second number.
        simhid::short_write(c.path, simhid::starts_with(c.bytes), 1);
        worker_->send(c.command);
        const std::string short_line =
            c.failed + "hidapi error: short write (1 of " + std::to_string(c.bytes.size()) + " bytes)";
        ASSERT_TRUE(LineCapture::wait_for(short_line));
    }
    simhid::hid_error_returns_null(true);
    simhid::fail_write(kPedals, simhid::starts_with({0x03}), L"unused");
    worker_->send(WriteConfigCommand{0, brake});
    // With no error text available the message falls back to "(could not get error message)".
    EXPECT_TRUE(LineCapture::wait_for("Failed to write config to Pedals: hidapi error: (could not get error message)"));
}

TEST_F(Worker, CommandsForOtherOrClosedDevicesAreDroppedSilently) {
    simhid::add_device(pedals_device());
    WorkerRun& w = start();
    ASSERT_TRUE(w.wait_state([](const SharedDeviceState& s) { return s.pedals_status.connected; }));
    LineCapture::clear();
    const std::size_t before = simhid::calls_to("hid_write").size();
    // Device indices 2 and 3 match no device kind, and the following commands target devices that
    // are not open.
    w.send(WriteConfigCommand{2, {0x03, 0x01}});
    w.send(WriteConfigCommand{3, {0x03, 0x01}});
    w.send(StartCalibrationCommand{3});
    w.send(StopCalibrationCommand{2});
    w.send(WriteConfigCommand{1, {0x03, 0x02}});  // no handbrake open
    w.send(StartCalibrationCommand{1});
    w.send(SetLedsTransientCommand{{{1, 2, 3}}});  // no button box open
    w.send(SaveButtonBoxConfigCommand{4, {{1, 2, 3}}});
    // Commands are handled in order, so once this marker's line appears every command above has
    // been dropped.
    w.send(WriteConfigCommand{0, {0x03, 0x05}});  // a marker that is carried out
    ASSERT_TRUE(LineCapture::wait_for("Config sent to Pedals successfully."));
    // Only the marker printed a line, so the dropped commands printed nothing.
    EXPECT_EQ(LineCapture::all().size(), 1u);
    EXPECT_EQ(simhid::calls_to("hid_write").size(), before + 1);
    // LED colours are not recorded while no button box is open.
    EXPECT_TRUE(w.state().button_box_status.led_colors.empty());
}

TEST_F(Worker, OneCommandPerPassInOrder) {
    simhid::add_device(pedals_device());
    WorkerRun& w = start();
    ASSERT_TRUE(w.wait_state([](const SharedDeviceState& s) { return s.pedals_status.connected; }));
    const std::size_t first = simhid::calls().size();
    // The second byte of each report carries its sequence number.
    for (std::uint8_t i = 0; i < 50; ++i) w.send(WriteConfigCommand{0, {0x03, i}});
    ASSERT_TRUE(LineCapture::wait_for("Config sent to Pedals successfully.", 50));
    const auto log = simhid::calls();
    std::vector<std::uint8_t> order;
    // Starts true so the first write after the mark counts; every later write must have a read
    // between it and the previous write.
    bool read_since_last_write = true;
    for (std::size_t i = first; i < log.size(); ++i) {
        if (log[i].function == "hid_read_timeout") read_since_last_write = true;
        if (log[i].function != "hid_write") continue;
        EXPECT_TRUE(read_since_last_write) << "two commands in one pass";
        read_since_last_write = false;
        // data[1] is the sequence number written into the report.
        order.push_back(log[i].data[1]);
    }
    // All 50 commands were written, each once, in the order they were sent.
    ASSERT_EQ(order.size(), 50u);
    for (std::uint8_t i = 0; i < 50; ++i) EXPECT_EQ(order[i], i);
}

TEST_F(Worker, SetLedsTransientWritesThreeBanksAndRecordsTheColours) {
    WorkerRun& w = start_with_button_box(2ms);
    const std::vector<Rgb> colors{{255, 0, 0}, {0, 0, 0}};
    const std::size_t before = write_calls(kButtonBox);
    w.send(SetLedsTransientCommand{colors});
    // The colours are printed as a list of [r, g, b] lists.
    ASSERT_TRUE(LineCapture::wait_for("Updated ButtonBox LEDs (Transient/RAM): [[255, 0, 0], [0, 0, 0]]"));
    ASSERT_TRUE(w.wait_state([&](const SharedDeviceState& s) { return s.button_box_status.led_colors == colors; }));
    auto writes = simhid::writes_to(kButtonBox);
    ASSERT_EQ(write_calls(kButtonBox), before + 3);
    // The last three writes are the three reports built for these colours, in order.
    EXPECT_EQ(std::vector<Bytes>(writes.end() - 3, writes.end()), as_bytes(build_led_reports(colors)));

    // A failed bank is printed and the next bank is still written; the colours are recorded anyway.
    const std::vector<Rgb> twenty_nine(29, Rgb{9, 8, 7});
    // Writes starting with these bytes fail; the test names this report bank 2.
    simhid::fail_write(kButtonBox, simhid::starts_with({0x03, 0x04}), L"bank 2 lost");
    w.send(SetLedsTransientCommand{twenty_nine});
    ASSERT_TRUE(LineCapture::wait_for("Failed to write LED batch to ButtonBox: hidapi error: bank 2 lost"));
    // Builds the expected line for 29 identical colours, "[[9, 8, 7], [9, 8, 7], ...]".
    ASSERT_TRUE(LineCapture::wait_for("Updated ButtonBox LEDs (Transient/RAM): " + [] {
        std::string s = "[";
        for (int i = 0; i < 29; ++i) s += i ? ", [9, 8, 7]" : "[9, 8, 7]";
        return s + "]";
    }()));
    // Three more writes: the bank after the failed one was still attempted.
    ASSERT_EQ(write_calls(kButtonBox), before + 6);
    EXPECT_EQ(simhid::calls_to("hid_write").back().data, build_led_reports(twenty_nine)[2]);
    // 29 colours are published as they are, through publications with fresh input.
    ASSERT_TRUE(
        w.wait_state([&](const SharedDeviceState& s) { return s.button_box_status.led_colors == twenty_nine; }));
    const auto reads = simhid::calls_to("hid_read_timeout").size();
    // More than 20 further reads give many publications with fresh input.
    ASSERT_TRUE(simhid::wait_until([&] { return simhid::calls_to("hid_read_timeout").size() > reads + 20; }));
    // The 29 colours are not padded to 30, as they are when the colours start out empty.
    EXPECT_EQ(w.state().button_box_status.led_colors, twenty_nine);
}

TEST_F(Worker, SaveButtonBoxConfigStoresToTheSlot) {
    WorkerTiming timing = fast_timing();
    // The pause the worker waits between the save's writes.
    timing.save_led_pause = 25ms;
    simhid::add_device(button_box_device());
    simhid::stream_input(kButtonBox, button_box_input(1), 2ms);
    WorkerRun& w = start(timing);
    ASSERT_TRUE(w.wait_state([](const SharedDeviceState& s) { return s.button_box_status.connected; }));
    LineCapture::clear();
    const std::size_t before = simhid::calls().size();

    const std::vector<Rgb> colors(29, Rgb{1, 2, 3});
    w.send(SaveButtonBoxConfigCommand{3, colors});
    ASSERT_TRUE(LineCapture::wait_for("ButtonBox Config Saved Successfully."));
    ASSERT_TRUE(w.wait_state([](const SharedDeviceState& s) { return s.button_box_status.profile_index == 3; }));
    EXPECT_EQ(LineCapture::out(),
              (Lines{"Saving ButtonBox Config to Index 3...", "ButtonBox Config Saved Successfully."}));
    EXPECT_EQ(w.state().button_box_status.led_colors, colors);

    std::vector<simhid::Call> writes;
    const auto log = simhid::calls();
    for (std::size_t i = before; i < log.size(); ++i)
        if (log[i].function == "hid_write") writes.push_back(log[i]);
    // Three LED reports followed by one store report.
    ASSERT_EQ(writes.size(), 4u);
    auto expected = as_bytes(build_led_reports(colors));
    expected.push_back(build_store_to_slot_report(3));
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(writes[i].data, expected[i]);
    // Each write starts at least one pause after the previous one ended.
    for (std::size_t i = 1; i < 4; ++i) EXPECT_GE(writes[i].time - writes[i - 1].end, timing.save_led_pause);
    // The slot is the one the worker knows from now on.
    const auto reads = simhid::calls_to("hid_read_timeout").size();
    // After many further reads the slot is still 3.
    ASSERT_TRUE(simhid::wait_until([&] { return simhid::calls_to("hid_read_timeout").size() > reads + 20; }));
    EXPECT_EQ(w.state().button_box_status.profile_index, 3);
}

TEST_F(Worker, SaveStopsAtAFailedLedWrite) {
    WorkerRun& w = start_with_button_box(2ms);
    const std::size_t before = write_calls(kButtonBox);
    simhid::fail_write(kButtonBox, simhid::starts_with({0x03, 0x04}), L"bank 2 lost");
    w.send(SaveButtonBoxConfigCommand{3, std::vector<Rgb>(29, Rgb{1, 2, 3})});
    // Queued behind the save to show the worker goes on normally after the save stops.
    w.send(SetLedsTransientCommand{{{4, 5, 6}}});  // handled normally afterwards
    ASSERT_TRUE(LineCapture::wait_for("Updated ButtonBox LEDs (Transient/RAM): [[4, 5, 6]]"));
    EXPECT_EQ(LineCapture::out(),
              (Lines{"Saving ButtonBox Config to Index 3...", "Updated ButtonBox LEDs (Transient/RAM): [[4, 5, 6]]"}));
    EXPECT_EQ(LineCapture::err(), Lines{"Failed to write LED batch during save: hidapi error: bank 2 lost"});
    // Two LED writes of the save (the second failed), then the three of the preview; no store report.
    EXPECT_EQ(write_calls(kButtonBox), before + 5);
    // The second byte of every write is checked, so no store report was written.
    for (const auto& bytes : simhid::writes_to(kButtonBox)) EXPECT_NE(bytes[1], 0x02);
    ASSERT_TRUE(w.wait_state([](const SharedDeviceState& s) {
        return s.button_box_status.led_colors == std::vector<Rgb>{(Rgb{4, 5, 6})};
    }));
    // A save that stopped early leaves the slot unset.
    EXPECT_FALSE(w.state().button_box_status.profile_index);
}

TEST_F(Worker, FailedStoreRecordsColoursButKeepsTheSlot) {
    write_file(profiles() / "button_box" / "2-Blue.toml", button_box_profile_text(100, {"#0000FF"}));
    simhid::add_device(button_box_device());
    simhid::respond_to(kButtonBox, kSlotRequestPrefix, slot_response(2));
    simhid::stream_input(kButtonBox, button_box_input(1), 2ms);
    WorkerRun& w = start();
    ASSERT_TRUE(w.wait_state([](const SharedDeviceState& s) {
        return s.button_box_status.connected && s.button_box_status.profile_index == 2;
    }));
    // Only the store report, matched by these leading bytes, fails; the LED writes succeed.
    simhid::fail_write(kButtonBox, simhid::starts_with({0x03, 0x02, 0x53}), L"store refused");
    const std::vector<Rgb> colors{{7, 7, 7}};
    w.send(SaveButtonBoxConfigCommand{6, colors});
    ASSERT_TRUE(LineCapture::wait_for("Failed to send Save command to ButtonBox: hidapi error: store refused"));
    // The colours are recorded even though the store failed.
    ASSERT_TRUE(w.wait_state([&](const SharedDeviceState& s) { return s.button_box_status.led_colors == colors; }));
    const auto reads = simhid::calls_to("hid_read_timeout").size();
    ASSERT_TRUE(simhid::wait_until([&] { return simhid::calls_to("hid_read_timeout").size() > reads + 20; }));
    // The slot stays at the 2 read from the device instead of the 6 that was asked for.
    EXPECT_EQ(w.state().button_box_status.profile_index, 2);
    EXPECT_EQ(LineCapture::count("ButtonBox Config Saved Successfully."), 0);
}

TEST_F(Worker, ShutdownClosesTheDevicesAndEnds) {
    WorkerRun& w = start_with_pedals_and_handbrake();
    w.send(ShutdownCommand{});
    ASSERT_TRUE(w.wait_finished());
    // Both open devices are closed, and the simulator holds no open handle afterwards.
    EXPECT_EQ(simhid::calls_to("hid_close").size(), 2u);
    EXPECT_EQ(simhid::open_handles(), 0);
    // A truthy result is a failure, since the worker's end of the channel is gone.
    EXPECT_TRUE(w.sender().send(ShutdownCommand{}));  // the receiver is gone
}

// ---- Publication ---------------------------------------------------------------------------------

TEST_F(Worker, OnlyEveryFifthPassPublishesWhileADeviceIsOpen) {
    simhid::add_device(pedals_device());
    WorkerRun& w = start();
    ASSERT_TRUE(w.wait_state([](const SharedDeviceState& s) { return s.pedals_status.connected; }));

    // Before each live read, note the throttle value published so far (the worker holds no lock then).
    auto seen = std::make_shared<std::vector<std::uint16_t>>();
    SharedState state = w.shared();
    // The observer runs on every simulated call; reads returning 15 are the ones counted below as
    // delivering the queued reports.
    simhid::set_call_observer([seen, state](const simhid::Call& call) {
        if (call.function == "hid_read_timeout" && call.result == 15)
            seen->push_back(state->read()->pedals_status.live_levels[0]);
    });
    // Sixty reports, throttle values 1 to 60, are queued to be returned one per read.
    for (std::uint16_t v = 1; v <= 60; ++v) simhid::queue_input(kPedals, pedals_input({v, 0, 0, 0, 0, 0}));
    ASSERT_TRUE(simhid::wait_until([] {
        std::size_t n = 0;
        for (auto& c : simhid::calls_to("hid_read_timeout")) n += c.result == 15;
        return n >= 60;
    }));
    simhid::set_call_observer(nullptr);
    // One report per pass: the values published jump by exactly five.
    std::vector<std::uint16_t> published;
    for (std::uint16_t v : *seen)
        if (v != 0 && (published.empty() || published.back() != v)) published.push_back(v);
    ASSERT_GE(published.size(), 10u);
    // A step of exactly five, such as 3, 8, 13, means one report per pass and a publication every
    // fifth pass.
    for (std::size_t i = 1; i < published.size(); ++i) EXPECT_EQ(published[i] - published[i - 1], 5);
}

TEST_F(Worker, PendingValuesWaitUntilTakenAndAreNeverCleared) {
    simhid::add_device(pedals_device());
    simhid::respond_to(kPedals, kSettingsRequestPrefix, pedals_response(sample_pedals()));
    simhid::stream_input(kPedals, pedals_input({1, 1, 1, 1, 1, 1}), 1ms);
    WorkerRun& w = start();
    ASSERT_TRUE(w.wait_state([](const SharedDeviceState& s) { return s.pedals_status.live_levels[0] == 1; }));
    auto reads = simhid::calls_to("hid_read_timeout").size();
    // Thirty more reads give the worker many passes in which it could have cleared the pending
    // values.
    ASSERT_TRUE(simhid::wait_until([&] { return simhid::calls_to("hid_read_timeout").size() > reads + 30; }));
    EXPECT_TRUE(w.state().pedals_status.pending_report);
    // No profile file was written, so the name published is "Unsaved Profile".
    EXPECT_EQ(w.state().pedals_status.pending_profile_name, "Unsaved Profile");

    // The user interface takes both, as its frame update does.
    {
        auto guard = w.shared()->write();
        guard->pedals_status.pending_report.reset();
        guard->pedals_status.pending_profile_name.reset();
    }
    reads = simhid::calls_to("hid_read_timeout").size();
    ASSERT_TRUE(simhid::wait_until([&] { return simhid::calls_to("hid_read_timeout").size() > reads + 30; }));
    // The worker does not set them again while the pedals stay connected.
    EXPECT_FALSE(w.state().pedals_status.pending_report);
    EXPECT_FALSE(w.state().pedals_status.pending_profile_name);
}

TEST_F(Worker, FirstButtonBoxInputFillsEmptyColoursWithBlack) {
    WorkerRun& w = start_with_button_box(2ms);
    ASSERT_TRUE(w.wait_state([](const SharedDeviceState& s) { return s.button_box_status.live_input == 1; }));
    const SharedDeviceState s = w.state();
    // The empty colour list is filled with 30 blacks on the first input.
    EXPECT_EQ(s.button_box_status.led_colors, std::vector<Rgb>(30, Rgb{0, 0, 0}));
    EXPECT_FALSE(s.button_box_status.profile_index);
    EXPECT_EQ(s.button_box_status.name, "Drovanix Button Box");
}

TEST_F(Worker, OpenDeviceWithoutInputIsConnectedAndKeepsItsValues) {
    // No input is queued or streamed, so live reads return nothing.
    simhid::add_device(pedals_device(std::wstring(L"Quiet")));
    simhid::add_device(handbrake_device());
    WorkerRun& w = start();
    ASSERT_TRUE(w.wait_state(
        [](const SharedDeviceState& s) { return s.pedals_status.connected && s.handbrake_status.connected; }));
    {
        auto guard = w.shared()->write();
        // The live values are overwritten and connected and name cleared, to see what the next
        // publication resets.
        guard->pedals_status.live_levels = {7, 7, 7, 7, 7, 7};
        guard->handbrake_status.button_pressed = true;
        guard->pedals_status.connected = false;
        guard->pedals_status.name = "";
    }
    ASSERT_TRUE(w.wait_state([](const SharedDeviceState& s) { return s.pedals_status.connected; }));
    const SharedDeviceState s = w.state();
    EXPECT_EQ(s.pedals_status.name, "Quiet");
    EXPECT_EQ(s.pedals_status.live_levels, (std::array<std::uint16_t, 6>{7, 7, 7, 7, 7, 7}));
    // Publication sets connected and the name back but keeps the live values, because no input was
    // read to replace them.
    EXPECT_TRUE(s.handbrake_status.button_pressed);
}

}  // namespace
}  // namespace quarven::testing
