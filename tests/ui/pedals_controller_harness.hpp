#pragma once
// Shared by the pedals and handbrake controller and page tests: one frame of a controller
// without drawing, with the widgets' part played by a function that edits the record and sets
// the action flags; and what an Apply of the pedal set sends.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <vector>

#include "config/records.hpp"
#include "pages/device_page.hpp"
#include "pages/pedals_controller.hpp"
#include "pedals_test_support.hpp"
#include "usb/device_state.hpp"

namespace quarven::testing {

// A controller's frame (begin, the widgets, finish) on a temporary profiles directory, a channel
// the test drains and a clock the test moves; after each frame the clock moves `frame_time`.
template <typename Record, typename Status, typename Frame>
struct ControllerHarness {
    using Begin = Frame (*)(Record&, const Status&, const SettingsConfig&, const std::filesystem::path&, Instant);
    using Finish = void (*)(Record&, const Frame&, PageActions, bool, const SettingsConfig&,
                            const std::filesystem::path&, const CommandSender&, Instant);
    using Widgets = std::function<void(Record&, PageActions&)>;

    ControllerHarness(Begin begin, Finish finish, std::chrono::nanoseconds frame_time)
        : begin_(begin), finish_(finish), frame_time_(frame_time) {}

    ProfilesDir dir;
    SentCommands sent;
    ManualClock clock;
    SettingsConfig settings;
    Record config;
    Status status;

    Frame frame(const Widgets& widgets = {}) {
        Frame f = begin_(config, status, settings, dir.path(), clock.now());
        PageActions actions;
        if (widgets) widgets(config, actions);
        finish_(config, f, actions, status.connected, settings, dir.path(), sent.channel.sender, clock.now());
        clock.advance(frame_time_);
        return f;
    }

private:
    Begin begin_;
    Finish finish_;
    std::chrono::nanoseconds frame_time_;
};

// The pedal set as a decoded configuration response shows the built-in values (no brake top
// dead zone, no preset).
inline PedalsConfig pedal_set_defaults() {
    PedalsConfig device = pedals_config_default();
    device.brake.top_dz = 0;
    return device;
}

// An Apply of `config`: throttle, brake, clutch, then the commit, 53 bytes each, to the pedal set.
inline void expect_full_apply(const std::vector<WriteConfigCommand>& writes, const PedalsConfig& config) {
    ASSERT_EQ(writes.size(), 4u);
    for (const WriteConfigCommand& w : writes) {
        EXPECT_EQ(w.device, DEVICE_PEDALS);
        EXPECT_EQ(w.report.size(), 53u);
    }
    EXPECT_EQ(writes[0].report, throttle_report(config.throttle));
    EXPECT_EQ(writes[1].report, brake_report(config.brake));
    EXPECT_EQ(writes[2].report, clutch_report(config.clutch));
    EXPECT_EQ(writes[3].report, commit_bytes());
}

}  // namespace quarven::testing
