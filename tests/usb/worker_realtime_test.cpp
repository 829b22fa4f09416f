// One run with the product's own delays, through the thread entry point: the profiles
// directory comes from the configuration lookup, the first search waits 2 s, a pedal set settles
// 500 ms before its request, silent devices are given up after their response windows, and
// live reads wait 10 ms.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <set>

#include "profile_files.hpp"
#include "usb_fixture.hpp"
#include "worker_devices.hpp"

namespace quarven::testing {
namespace {

// Sets an environment variable for the length of a test.
class ScopedEnv {
public:
    // Any value the variable already had is kept in old_ so the destructor can put it back; the
    // third argument of setenv makes the new value replace it.
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    // Putting the old value back, or removing the variable when it had none, keeps later tests in
    // the same process from seeing this test's value.
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    // Only the pointer is stored, so the string passed in must outlive the object; a string
    // literal does.
    const char* name_;
    // Empty when the variable was not set before the constructor ran.
    std::optional<std::string> old_;
};

// Scans the simulator's call log in its recorded order and returns a copy of the first call that
// matches both the function name and the device path, or nullopt when there is none.
std::optional<simhid::Call> first(const std::string& function, const std::string& path) {
    for (auto& c : simhid::calls())
        if (c.function == function && c.path == path) return c;
    return std::nullopt;
}

class RealTiming : public WorkerTest {};

TEST_F(RealTiming, ProductDelaysThroughTheEntryPoint) {
    TempDir config_home;
    // Declared after config_home, so it is destroyed first and the variable is restored before the
    // directory is removed.
    ScopedEnv xdg("XDG_CONFIG_HOME", config_home.path().string());
    const PedalsConfigReport device = sample_pedals();
    // The worker is expected to report "Track" as the pending profile name for the configuration
    // it reads, so this file's name is what it picks.
    write_file(config_home.path() / "drovanix-quarven" / "profiles" / "pedals" / "Track.toml",
               pedals_profile_text({3, 4, 20, std::nullopt, 0, {0, 20, 40, 60, 80, 100}},
                                   {0, 6, 21, 60, 0, {0, 10, 30, 60, 80, 100}},
                                   {7, 8, 22, std::nullopt, 0, {0, 25, 50, 75, 90, 100}}));
    simhid::add_device(pedals_device());
    // The settings answer comes 100 ms after the request, inside the pedals' response window.
    simhid::respond_to(kPedals, kSettingsRequestPrefix, pedals_response(device), 100ms);
    // These two answer no request, so each connects only after its response window runs out.
    simhid::add_device(handbrake_device());   // silent
    simhid::add_device(button_box_device());  // silent

    // The empty path leaves the profiles directory to the lookup under the XDG_CONFIG_HOME set
    // above, and a default WorkerTiming carries the product's own delays.
    worker_ = std::make_unique<WorkerRun>(std::filesystem::path(), WorkerTiming{}, true);
    watch_lock(worker_->shared());
    WorkerRun& w = *worker_;
    // The 20 s limit covers the 2 s first wait plus the settle time and every response window.
    ASSERT_TRUE(LineCapture::wait_for("Successfully connected to ButtonBox.", 1, 20s));
    ASSERT_TRUE(w.wait_state([](const SharedDeviceState& s) {
        return s.pedals_status.connected && s.handbrake_status.connected && s.button_box_status.connected;
    }));
    // Silent devices that are given up on print nothing to the error stream.
    EXPECT_EQ(LineCapture::err(), std::vector<std::string>{});
    EXPECT_EQ(w.state().pedals_status.pending_profile_name, "Track");

    const auto enumerations = simhid::calls_to("hid_enumerate");
    ASSERT_GE(enumerations.size(), 3u);
    // Entries 0 and 1 are the two start-up enumerations, so entry 2 is the first search.
    EXPECT_GE(enumerations[2].time - enumerations[0].end, 2s);

    const auto pedals_open = first("hid_open_path", kPedals);
    const auto pedals_request = first("hid_write", kPedals);
    ASSERT_TRUE(pedals_open && pedals_request);
    // Measured from the end of the open call to the start of the settings request.
    EXPECT_GE(pedals_request->time - pedals_open->end, 500ms);

    const auto found_handbrake = LineCapture::find("Found Handbrake: 5479:5402");
    const auto handbrake_done = LineCapture::find("Successfully connected to Handbrake.");
    // The lower bounds here and for the button box below are the response windows each device
    // waits through before it counts as connected.
    EXPECT_GE(handbrake_done->time - found_handbrake->time, 800ms);
    const auto found_box = LineCapture::find("Found ButtonBox: 5487:5402");
    const auto box_done = LineCapture::find("Successfully connected to ButtonBox.");
    EXPECT_GE(box_done->time - found_box->time, 500ms);

    std::set<int> handbrake_timeouts, box_timeouts, pedal_timeouts;
    // Every read uses a 64-byte buffer; the sets collect the distinct timeouts each device was
    // read with.
    for (const auto& c : simhid::calls_to("hid_read_timeout")) {
        EXPECT_EQ(c.length, 64u);
        if (c.path == kHandbrake) handbrake_timeouts.insert(c.timeout_ms);
        if (c.path == kButtonBox) box_timeouts.insert(c.timeout_ms);
        if (c.path == kPedals) pedal_timeouts.insert(c.timeout_ms);
    }
    // Waits for the button box to reach its 10 ms live reads.
    ASSERT_TRUE(simhid::wait_until([] {
        for (const auto& c : simhid::calls_to("hid_read_timeout"))
            if (c.path == kButtonBox && c.timeout_ms == 10) return true;
        return false;
    }));
    // The handbrake was read only with its 20 ms response timeout and the 10 ms live timeout.
    EXPECT_EQ(handbrake_timeouts, (std::set<int>{20, 10}));
    EXPECT_TRUE(box_timeouts.count(50));
    EXPECT_TRUE(pedal_timeouts.count(20) && pedal_timeouts.count(10));

    // The next search comes at least 2 s after the previous one ended, with every device open.
    ASSERT_TRUE(simhid::wait_until([] { return simhid::calls_to("hid_enumerate").size() >= 4; }, 10s));
    const auto later = simhid::calls_to("hid_enumerate");
    // Measured from the button box's connection line, the last step of the previous search.
    EXPECT_GE(later[3].time - box_done->time, 2s);
}

}  // namespace
}  // namespace quarven::testing
