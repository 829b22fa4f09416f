// The handbrake page controller without drawing: one channel, device 1, and messages when an
// Apply cannot reach the worker.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "config/profile_loading.hpp"
#include "config/profile_store.hpp"
#include "config/toml_form.hpp"
#include "pages/handbrake_controller.hpp"
#include "pedals_controller_harness.hpp"
#include "pedals_test_support.hpp"

namespace quarven::testing {
namespace {

using namespace std::chrono_literals;

// Tests the handbrake page controller without drawing it. Each frame() runs begin_handbrake_frame
// and finish_handbrake_frame around an optional edit of the config and PageActions, and sent
// records what reaches the worker channel. The harness loads the default profile from its test
// directory and reports a connected device; device_reports installs a channel both as the config
// and, through take_snapshot, as the device snapshot that changes are measured against. The tests
// cover a preview on each edit, Apply sending the channel report and then the commit, messages
// when the channel is closed, the automatic apply countdown, reset, and saving, selecting and
// deleting profiles.
struct HandbrakeHarness : ControllerHarness<HandBrakeConfig, HandbrakeStatus, HandbrakeFrame> {
    HandbrakeHarness() : ControllerHarness(begin_handbrake_frame, finish_handbrake_frame, 16ms) {
        config = load_handbrake_config(dir.path(), DEFAULT_PROFILE_NAME);
        status.connected = true;
        status.name = "Drovanix Handbrake";
    }

    void device_reports(const HandBrakeChannelConfig& device) {
        config.handbrake = device;
        take_snapshot(config);
    }
};

TEST(HandbrakeController, MovingTheTriggerPointPreviewsTheHandbrakeReport) {
    HandbrakeHarness h;
    h.device_reports(handbrake_config_default().handbrake);
    h.frame();
    // The config still equals the device snapshot, so the frame sends nothing.
    EXPECT_TRUE(h.sent.drain().empty());
    h.frame([](HandBrakeConfig& c, PageActions&) { c.handbrake.button_trigger = 40; });
    const auto writes = h.sent.drain_writes();
    // An edit sends exactly one write, the whole channel report with the new trigger value, and
    // the next frame repeats nothing, while has_changes stays true until an Apply.
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].device, DEVICE_HANDBRAKE);
    EXPECT_EQ(writes[0].report, padded({0x03, 0x02, 40, 5, 20, 0, 20, 40, 60, 80, 100, 5}));
    EXPECT_TRUE(h.frame().auto_apply.has_changes);
    EXPECT_TRUE(h.sent.drain().empty());
}

TEST(HandbrakeController, ApplySendsTheChannelThenCommit) {
    HandbrakeHarness h;
    h.device_reports(handbrake_config_default().handbrake);
    h.frame([](HandBrakeConfig& c, PageActions&) { c.handbrake.max_force = 9; });
    h.sent.drain();
    h.frame([](HandBrakeConfig&, PageActions& a) { a.apply = true; });
    const auto writes = h.sent.drain_writes();
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].device, DEVICE_HANDBRAKE);
    EXPECT_EQ(writes[0].report, handbrake_channel_report(h.config.handbrake));
    // Byte 11 of the channel report carries max_force, here the edited 9.
    EXPECT_EQ(writes[0].report[11], 9);
    EXPECT_EQ(writes[1].device, DEVICE_HANDBRAKE);
    EXPECT_EQ(writes[1].report, commit_bytes());
    // After the commit the snapshot equals the config, so nothing is left unapplied.
    EXPECT_FALSE(h.frame().auto_apply.has_changes);
}

TEST(HandbrakeController, ApplyWithTheWorkerGoneSaysSoAndLeavesTheChangesUnapplied) {
    HandbrakeHarness h;
    h.device_reports(handbrake_config_default().handbrake);
    h.frame([](HandBrakeConfig& c, PageActions&) { c.handbrake.bottom_dz = 8; });
    // Closing the channel makes every send fail: Apply reports one line per send to stderr and
    // keeps the snapshot at the device's bottom_dz of 5, so the change stays pending.
    h.sent.close();
    ::testing::internal::CaptureStderr();
    h.frame([](HandBrakeConfig&, PageActions& a) { a.apply = true; });
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Failed to send config to Handbrake: sending on a closed channel\n"
              "Failed to send save command to Handbrake: sending on a closed channel\n");
    EXPECT_EQ(h.config.device_snapshot->handbrake.bottom_dz, 5u);
    EXPECT_TRUE(h.frame().auto_apply.has_changes);

    // A preview that cannot be sent says nothing.
    ::testing::internal::CaptureStderr();
    h.frame([](HandBrakeConfig& c, PageActions&) { c.handbrake.bottom_dz = 9; });
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST(HandbrakeController, AutomaticApplyFiresOnceAfterTheInterval) {
    HandbrakeHarness h;
    h.settings.auto_apply = true;
    h.settings.auto_apply_interval = 3;
    h.device_reports(handbrake_config_default().handbrake);
    h.frame([](HandBrakeConfig& c, PageActions&) { c.handbrake.filter_level = 2; });
    h.sent.drain();
    // The countdown starts at the 3 s interval and counts down with the clock: 1 left after 2 s,
    // and no write before it runs out.
    EXPECT_EQ(h.frame().auto_apply.countdown_seconds, 3u);
    h.clock.advance(2s);
    EXPECT_EQ(h.frame().auto_apply.countdown_seconds, 1u);
    EXPECT_TRUE(h.sent.drain().empty());
    h.clock.advance(1s);
    // When the interval runs out, Apply fires with its two writes, channel and commit; five
    // seconds later nothing is pending and nothing more is sent.
    EXPECT_TRUE(h.frame().auto_apply.apply_now);
    EXPECT_EQ(h.sent.drain_writes().size(), 2u);
    h.clock.advance(5s);
    EXPECT_FALSE(h.frame().auto_apply.has_changes);
    EXPECT_TRUE(h.sent.drain().empty());
}

TEST(HandbrakeController, ResetPreviewsTheDefaultChannelAgainstOtherDeviceValues) {
    HandbrakeHarness h;
    HandBrakeChannelConfig device = handbrake_config_default().handbrake;
    device.max_force = 12;
    device.button_trigger = 60;
    h.device_reports(device);
    h.config.active_profile_name = "Drift";
    h.frame();
    // Reset previews the built-in channel and switches to the default profile name, but the
    // snapshot keeps the device's max_force of 12, so changes remain pending.
    h.frame([](HandBrakeConfig&, PageActions& a) { a.reset = true; });
    const auto writes = h.sent.drain_writes();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].report, handbrake_channel_report(handbrake_config_default().handbrake));
    EXPECT_EQ(h.config.active_profile_name, DEFAULT_PROFILE_NAME);
    EXPECT_EQ(h.config.device_snapshot->handbrake.max_force, 12u);
    EXPECT_TRUE(h.frame().auto_apply.has_changes);
}

TEST(HandbrakeController, ProfilesAreSelectedSavedAndDeletedWithoutTouchingTheSnapshot) {
    HandbrakeHarness h;
    h.device_reports(handbrake_config_default().handbrake);
    h.frame();
    h.frame([](HandBrakeConfig& c, PageActions&) { c.handbrake.button_trigger = 70; });
    // A hand edit renames the edited profile to the unsaved name; naming it "Drift" and saving
    // writes that file and makes it active.
    EXPECT_EQ(h.config.edited_profile_name, UNSAVED_PROFILE_NAME);
    h.config.edited_profile_name = "Drift";
    h.frame([](HandBrakeConfig&, PageActions& a) { a.save = true; });
    EXPECT_EQ(h.config.active_profile_name, "Drift");
    EXPECT_EQ(load_handbrake_config(h.dir.path(), "Drift").handbrake.button_trigger, 70u);
    EXPECT_EQ(load_handbrake_config(h.dir.path(), "Drift").active_profile_name, "Drift");

    h.frame([](HandBrakeConfig&, PageActions& a) { a.reset = true; });
    h.sent.drain();
    // Selecting a saved profile loads its values without sending anything, so the snapshot keeps
    // the device's 5 and the difference shows as pending.
    h.frame([](HandBrakeConfig&, PageActions& a) { a.selected = "Drift"; });
    EXPECT_TRUE(h.sent.drain().empty());
    EXPECT_EQ(h.config.handbrake.button_trigger, 70u);
    EXPECT_EQ(h.config.active_profile_name, "Drift");
    EXPECT_EQ(h.config.device_snapshot->handbrake.button_trigger, 5u);
    const HandbrakeFrame f = h.frame();
    EXPECT_TRUE(f.auto_apply.has_changes);
    EXPECT_EQ(f.profiles, std::vector<std::string>{"Drift"});

    // Deleting the active profile removes its file and falls back to the default profile, whose
    // values equal the snapshot, so nothing is pending.
    h.frame([](HandBrakeConfig&, PageActions& a) { a.remove = true; });
    EXPECT_FALSE(std::filesystem::exists(h.dir.file("handbrake", "Drift")));
    EXPECT_EQ(h.config.handbrake.button_trigger, 5u);
    EXPECT_EQ(h.config.active_profile_name, DEFAULT_PROFILE_NAME);
    EXPECT_FALSE(h.frame().auto_apply.has_changes);

    // With automatic apply on, a delete arms no countdown: the built-in values wait for Apply.
    h.settings.auto_apply = true;
    h.settings.auto_apply_interval = 1;
    HandBrakeChannelConfig device = handbrake_config_default().handbrake;
    device.button_trigger = 30;
    h.device_reports(device);
    h.frame();
    h.config.edited_profile_name = "Drift";
    h.frame([](HandBrakeConfig& c, PageActions&) { c.handbrake.button_trigger = 70; });
    h.frame([](HandBrakeConfig&, PageActions& a) { a.save = true; });
    h.sent.drain();
    // Here the device reports 30, so after the delete the default values differ from it, yet no
    // deadline is set and nothing is sent even 5 s later.
    h.frame([](HandBrakeConfig&, PageActions& a) { a.remove = true; });
    h.clock.advance(5s);
    EXPECT_TRUE(h.frame().auto_apply.has_changes);
    EXPECT_FALSE(h.config.auto_apply_deadline.has_value());
    EXPECT_TRUE(h.sent.drain().empty());

    h.config.edited_profile_name = DEFAULT_PROFILE_NAME;
    ::testing::internal::CaptureStderr();
    // Saving under the default profile's name is refused with a message on stderr.
    h.frame([](HandBrakeConfig&, PageActions& a) { a.save = true; });
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Failed to save profile: Cannot overwrite Default Profile\n");
}

}  // namespace
}  // namespace quarven::testing
