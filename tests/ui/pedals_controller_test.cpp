// The pedals page controller without drawing: what one frame sends, applies, stores and shows,
// with the widgets' part played by a function that edits the record and sets the action flags.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/frame.hpp"
#include "config/profile_loading.hpp"
#include "config/profile_store.hpp"
#include "config/toml_form.hpp"
#include "pages/pedals_controller.hpp"
#include "pedals_controller_harness.hpp"
#include "pedals_test_support.hpp"
#include "special_files.hpp"

namespace quarven::testing {
namespace {

using namespace std::chrono_literals;

// Both begin and finish of a frame read the same clock time, because the frame time is 0ms and the
// clock moves only when a test advances it. The record starts as the default profile loaded from
// the empty temporary directory, and the status is connected with a name. No device snapshot
// exists until device_reports is called.
struct PedalsHarness : ControllerHarness<PedalsConfig, PedalsStatus, PedalsFrame> {
    PedalsHarness() : ControllerHarness(begin_pedals_frame, finish_pedals_frame, 0ms) {
        config = load_pedals_config(dir.path(), DEFAULT_PROFILE_NAME);
        status.connected = true;
        status.name = "Drovanix Pedals";
    }

    // The frame update's intake of a configuration read at connection.
    void device_reports(const PedalsConfig& device) {
        // Only the three channels are taken from the device, so the profile names and the other
        // fields of the record stay as loaded.
        config.throttle = device.throttle;
        config.brake = device.brake;
        config.clutch = device.clutch;
        // The snapshot is what later frames compare the record with to decide has_changes. Tests
        // that skip device_reports, as in WithoutASnapshotEditsArePreviewedButNothingIsUnapplied,
        // see no unapplied changes at all.
        take_snapshot(config);
    }
};

TEST(PedalsController, ChannelReportsCarryEachChannelsLayout) {
    PedalsConfig c = pedals_config_default();
    c.throttle.top_dz = 3;
    c.throttle.bottom_dz = 97;
    // 97 appears as 0x61, the byte after the top dead zone 0x03. The default filter level 20
    // (0x14) and the curve 0, 20, 40, 60, 80, 100 follow.
    EXPECT_EQ(throttle_report(c.throttle), padded({0x03, 0x01, 0x03, 0x61, 0x14, 0x00, 0x14, 0x28, 0x3C, 0x50, 0x64}));
    // The brake has no top dead zone in its report, and its force in 1/300 kg.
    EXPECT_EQ(brake_report(c.brake), padded({0x03, 0x02, 0x05, 0x14, 0x00, 0x14, 0x28, 0x3C, 0x50, 0x64, 0x50, 0x46}));
    // Setting max_force to 90 leaves the expected clutch bytes the same as the default layout,
    // which shows that clutch_report ignores this field.
    c.clutch.max_force = 90;  // never sent for the clutch
    EXPECT_EQ(clutch_report(c.clutch), padded({0x03, 0x03, 0x05, 0x05, 0x14, 0x00, 0x14, 0x28, 0x3C, 0x50, 0x64}));
}

TEST(PedalsController, AnEditPreviewsOnlyTheChangedChannelEachFrame) {
    PedalsHarness h;
    h.device_reports(pedal_set_defaults());
    // The record equals the snapshot here, so the frame has nothing to preview.
    h.frame();
    EXPECT_TRUE(h.sent.drain().empty()) << "viewing the page sends nothing";

    // Two levels in successive frames show that each frame compares against the previous frame's
    // record, so the second edit is sent again rather than only the first.
    for (std::uint32_t level : {21u, 22u}) {
        h.frame([&](PedalsConfig& c, PageActions&) { c.throttle.filter_level = level; });
        const auto writes = h.sent.drain_writes();
        ASSERT_EQ(writes.size(), 1u);
        EXPECT_EQ(writes[0].device, DEVICE_PEDALS);
        EXPECT_EQ(writes[0].report,
                  padded({0x03, 0x01, 0x05, 0x05, static_cast<std::uint8_t>(level), 0, 20, 40, 60, 80, 100}));
    }
    // A frame without an edit sends nothing, but the changes are shown as unapplied.
    const PedalsFrame f = h.frame();
    EXPECT_TRUE(h.sent.drain().empty());
    // has_changes compares the record with the device snapshot, not with the previous frame, so it
    // stays true after the preview has gone out.
    EXPECT_TRUE(f.auto_apply.has_changes);
    EXPECT_FALSE(f.auto_apply.countdown_seconds.has_value()) << "automatic apply is off";

    // Two channels edited in one frame: two reports, throttle before clutch.
    h.frame([](PedalsConfig& c, PageActions&) {
        // The clutch is edited before the throttle inside the widgets, yet the reports come out in
        // channel order, so the send order does not depend on the order of the edits.
        c.clutch.bottom_dz = 9;
        c.throttle.top_dz = 7;
    });
    const auto writes = h.sent.drain_writes();
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].report[1], CHANNEL_THROTTLE);
    EXPECT_EQ(writes[1].report[1], CHANNEL_CLUTCH);
}

TEST(PedalsController, ApplySendsThrottleBrakeClutchThenCommitAndTakesTheSnapshot) {
    PedalsHarness h;
    h.device_reports(pedal_set_defaults());
    h.frame([](PedalsConfig& c, PageActions&) { c.brake.max_force = 80; });
    // The brake preview from the previous frame is drained so that only the Apply's writes are
    // checked.
    h.sent.drain();

    h.frame([](PedalsConfig&, PageActions& a) { a.apply = true; });
    // expect_full_apply compares against h.config, so the brake report must carry the edited force
    // of 80.
    expect_full_apply(h.sent.drain_writes(), h.config);
    ASSERT_TRUE(h.config.device_snapshot.has_value());
    EXPECT_EQ(h.config.device_snapshot->brake.max_force, 80u);
    // The snapshot is taken of a record that holds no nested snapshot, so snapshots never stack.
    EXPECT_FALSE(h.config.device_snapshot->device_snapshot.has_value());

    EXPECT_FALSE(h.frame().auto_apply.has_changes);
    EXPECT_TRUE(h.sent.drain().empty());
}

TEST(PedalsController, ApplyThatCannotReachThePedalSetLeavesTheChangesUnapplied) {
    {
        // Closing the channel makes every send fail, which stands in for the ended worker.
        PedalsHarness h;  // the worker has ended
        h.device_reports(pedal_set_defaults());
        h.frame([](PedalsConfig& c, PageActions&) { c.throttle.bottom_dz = 12; });
        h.sent.close();
        h.frame([](PedalsConfig&, PageActions& a) { a.apply = true; });
        // 5 is the default bottom dead zone, so the snapshot still holds the device's values and
        // not the edited 12.
        EXPECT_EQ(h.config.device_snapshot->throttle.bottom_dz, 5u);
        EXPECT_TRUE(h.frame().auto_apply.has_changes);
    }
    {
        PedalsHarness h;  // disconnected since the last publication
        h.device_reports(pedal_set_defaults());
        h.frame([](PedalsConfig& c, PageActions&) { c.throttle.bottom_dz = 12; });
        // The edit's preview went out while connected; the Apply comes in a frame whose status
        // says disconnected.
        h.status.connected = false;
        h.frame([](PedalsConfig&, PageActions& a) { a.apply = true; });
        EXPECT_EQ(h.config.device_snapshot->throttle.bottom_dz, 5u);
        EXPECT_TRUE(h.frame().auto_apply.has_changes);
    }
}

TEST(PedalsController, AutomaticApplyCountsDownRestartsOnEditsAndFiresOnce) {
    PedalsHarness h;
    h.settings.auto_apply = true;
    h.settings.auto_apply_interval = 5;
    h.device_reports(pedal_set_defaults());
    // A frame without an edit arms no deadline, even with automatic apply on.
    h.frame();
    EXPECT_FALSE(h.config.auto_apply_deadline.has_value());

    // The edit arms the deadline at this frame's time T plus the 5 s interval.
    h.frame([](PedalsConfig& c, PageActions&) { c.throttle.filter_level = 10; });
    h.sent.drain();
    h.clock.advance(16ms);  // the next frame
    Frame window_frame;
    // The controller asks the current window frame for a repaint while a countdown runs. The
    // pointer is cleared again so that later frames do not touch a stack object.
    detail::set_current_frame(&window_frame);
    auto f = h.frame();
    detail::set_current_frame(nullptr);
    // At T+16ms, 4.984 s remain, and the count rounds up to 5.
    EXPECT_EQ(f.auto_apply.countdown_seconds, 5u);  // 4 whole seconds left, plus one
    EXPECT_EQ(window_frame.repaint_after(), COUNTDOWN_REPAINT_INTERVAL);

    h.clock.advance(3s);
    // At T+3.016s, 1.984 s remain, which gives 2.
    EXPECT_EQ(h.frame().auto_apply.countdown_seconds, 2u);
    // A further edit restarts the countdown.
    h.frame([](PedalsConfig& c, PageActions&) { c.throttle.filter_level = 11; });
    h.sent.drain();
    h.clock.advance(16ms);
    EXPECT_EQ(h.frame().auto_apply.countdown_seconds, 5u);

    // 1 ms remains, so the count is 1 and nothing is applied yet.
    h.clock.advance(4983ms);
    EXPECT_EQ(h.frame().auto_apply.countdown_seconds, 1u);
    EXPECT_TRUE(h.sent.drain().empty());

    // The clock now stands exactly at the deadline, which is enough to fire.
    h.clock.advance(1ms);
    f = h.frame();
    EXPECT_TRUE(f.auto_apply.apply_now);
    EXPECT_FALSE(f.auto_apply.countdown_seconds.has_value());
    expect_full_apply(h.sent.drain_writes(), h.config);

    // After the apply the snapshot equals the record, so no deadline is armed again, however much
    // time passes.
    h.clock.advance(10s);
    f = h.frame();
    EXPECT_FALSE(f.auto_apply.has_changes);
    EXPECT_FALSE(f.auto_apply.countdown_seconds.has_value());
    EXPECT_TRUE(h.sent.drain().empty()) << "fires exactly once";
}

TEST(PedalsController, AutomaticApplyWaitsWhileThePedalSetIsAway) {
    PedalsHarness h;
    h.settings.auto_apply = true;
    h.settings.auto_apply_interval = 2;
    h.device_reports(pedal_set_defaults());
    h.status.connected = false;
    // The preview is still sent while disconnected, and the edit still arms the 2 s deadline.
    h.frame([](PedalsConfig& c, PageActions&) { c.brake.bottom_dz = 30; });
    EXPECT_EQ(h.sent.drain_writes().size(), 1u) << "the preview is sent; the worker discards it";

    // The deadline passed a second ago, but the apply is held back while the status reads
    // disconnected.
    h.clock.advance(3s);
    auto f = h.frame();
    EXPECT_FALSE(f.auto_apply.apply_now);
    EXPECT_TRUE(f.auto_apply.has_changes);
    EXPECT_TRUE(h.sent.drain().empty());

    h.status.connected = true;
    // The deadline is already past, so the first connected frame applies at once.
    f = h.frame();
    EXPECT_TRUE(f.auto_apply.apply_now);
    expect_full_apply(h.sent.drain_writes(), h.config);
}

TEST(PedalsController, WithoutASnapshotEditsArePreviewedButNothingIsUnapplied) {
    PedalsHarness h;
    h.settings.auto_apply = true;
    // auto_apply is on, but without a snapshot the edit arms nothing.
    h.frame([](PedalsConfig& c, PageActions&) { c.throttle.filter_level = 3; });
    EXPECT_EQ(h.sent.drain_writes().size(), 1u);
    const PedalsFrame f = h.frame();
    EXPECT_FALSE(f.auto_apply.has_changes);
    EXPECT_FALSE(f.auto_apply.countdown_seconds.has_value());
    EXPECT_FALSE(h.config.auto_apply_deadline.has_value());
}

TEST(PedalsController, ResetPreviewsTheDefaultsAndKeepsTheSnapshot) {
    PedalsHarness h;
    h.device_reports(pedal_set_defaults());
    h.frame([](PedalsConfig& c, PageActions&) {
        c.throttle.filter_level = 2;
        c.clutch.output_curve = {0, 10, 20, 30, 40, 50};
    });
    h.sent.drain();
    // Setting the active name directly lets the test check that Reset returns it to the built-in
    // profile.
    h.config.active_profile_name = "Race";

    h.frame([](PedalsConfig&, PageActions& a) { a.reset = true; });
    const auto writes = h.sent.drain_writes();
    // The brake report leaves out the top dead zone, yet the brake is sent because its record
    // changed.
    ASSERT_EQ(writes.size(), 3u) << "the brake's top dead zone changed in memory too";
    EXPECT_EQ(writes[0].report, throttle_report(pedals_config_default().throttle));
    EXPECT_EQ(writes[2].report, clutch_report(pedals_config_default().clutch));
    EXPECT_EQ(h.config.active_profile_name, DEFAULT_PROFILE_NAME);
    ASSERT_TRUE(h.config.device_snapshot.has_value());
    // The pedal set holds the built-in values: nothing is left to apply.
    EXPECT_FALSE(h.frame().auto_apply.has_changes);
    // The edited name is filled in from the active name on the frame after the Reset.
    EXPECT_EQ(h.config.edited_profile_name, DEFAULT_PROFILE_NAME);
}

TEST(PedalsController, ResetAndAnExpiringDeadlineInOneFrameApplyTheDefaults) {
    PedalsHarness h;
    h.settings.auto_apply = true;
    h.settings.auto_apply_interval = 1;
    PedalsConfig device = pedal_set_defaults();
    device.throttle.filter_level = 9;
    h.device_reports(device);
    // The filter changes from 9 to 4; this arms the 1 s deadline.
    h.frame([](PedalsConfig& c, PageActions&) { c.throttle.filter_level = 4; });
    h.sent.drain();
    // One second later, the deadline expires in the same frame as the Reset.
    h.clock.advance(1s);
    h.frame([](PedalsConfig&, PageActions& a) { a.reset = true; });
    const auto writes = h.sent.drain_writes();
    // Exactly four writes come out, carrying the default throttle. The Reset takes effect before
    // the apply in this frame, and no separate previews are sent.
    expect_full_apply(writes, h.config);
    EXPECT_EQ(writes[0].report, throttle_report(pedals_config_default().throttle));
}

TEST(PedalsController, SelectLoadsTheProfileWithoutSendingAndKeepsTheSnapshot) {
    PedalsHarness h;
    h.settings.auto_apply = true;
    h.device_reports(pedal_set_defaults());
    PedalsConfig race = pedals_config_default();
    race.throttle.filter_level = 3;
    race.active_profile_name = "Race";
    // The profile is stored through the TOML form before the select reads it back from disk.
    ASSERT_TRUE(save_profile(h.dir.path(), DeviceKind::Pedals, "Race", pedals_config_to_toml(race).value()));

    h.frame([](PedalsConfig&, PageActions& a) { a.selected = "Race"; });
    EXPECT_TRUE(h.sent.drain().empty()) << "loaded values are not previewed";
    EXPECT_EQ(h.config.throttle.filter_level, 3u);
    EXPECT_EQ(h.config.active_profile_name, "Race");
    // 20 is the device's filter level, so loading a profile leaves the snapshot alone.
    EXPECT_EQ(h.config.device_snapshot->throttle.filter_level, 20u);
    // The deadline uses the default interval from SettingsConfig, since none is set here.
    EXPECT_TRUE(h.config.auto_apply_deadline.has_value()) << "the countdown starts at once";

    const PedalsFrame f = h.frame();
    EXPECT_TRUE(f.auto_apply.has_changes);
    EXPECT_EQ(h.config.edited_profile_name, "Race");
    // The profile list is read from the directory, which holds only the profile saved above.
    ASSERT_EQ(f.profiles.size(), 1u);
    EXPECT_EQ(f.profiles[0], "Race");

    // Selecting the active profile again drops unsaved edits.
    h.frame([](PedalsConfig& c, PageActions&) { c.throttle.filter_level = 15; });
    h.sent.drain();
    // Selecting the name that is already active reloads it from disk, so the unsaved 15 goes back
    // to 3.
    h.frame([](PedalsConfig&, PageActions& a) { a.selected = "Race"; });
    EXPECT_EQ(h.config.throttle.filter_level, 3u);
    EXPECT_TRUE(h.sent.drain().empty());
}

TEST(PedalsController, SaveWritesTheProfileUnderTheTypedName) {
    PedalsHarness h;
    h.frame();
    // The name and the bottom dead zone are set on the record between frames, as typed fields
    // would leave them.
    h.config.edited_profile_name = "Race";
    h.config.brake.bottom_dz = 17;
    h.frame([](PedalsConfig&, PageActions& a) { a.save = true; });
    EXPECT_EQ(h.config.active_profile_name, "Race");
    // After the save the edited name is cleared; the next frame refills it from the active name.
    EXPECT_FALSE(h.config.edited_profile_name.has_value());
    const PedalsConfig stored = load_pedals_config(h.dir.path(), "Race");
    EXPECT_EQ(stored.active_profile_name, "Race");
    EXPECT_EQ(stored.brake.bottom_dz, 17u);
    EXPECT_TRUE(h.sent.drain().empty()) << "saving sends nothing";
    h.frame();
    EXPECT_EQ(h.config.edited_profile_name, "Race");
}

TEST(PedalsController, AFailedSaveKeepsBothNamesAndSaysWhy) {
    PedalsHarness h;
    h.config.active_profile_name = "Race";
    h.frame();
    // Saving under the built-in profile's name is refused before anything is written.
    h.config.edited_profile_name = DEFAULT_PROFILE_NAME;
    ::testing::internal::CaptureStderr();
    h.frame([](PedalsConfig&, PageActions& a) { a.save = true; });
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Failed to save profile: Cannot overwrite Default Profile\n");
    EXPECT_EQ(h.config.active_profile_name, "Race");
    EXPECT_EQ(h.config.edited_profile_name, DEFAULT_PROFILE_NAME);

    // A directory where the profile file should be: the store's own text follows the prefix.
    std::filesystem::create_directories(h.dir.file("pedals", "Wet") / "x");
    h.config.edited_profile_name = "Wet";
    ::testing::internal::CaptureStderr();
    h.frame([](PedalsConfig&, PageActions& a) { a.save = true; });
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("Failed to save profile: ", 0), 0u) << err;
    EXPECT_GT(err.size(), std::string("Failed to save profile: \n").size());
    EXPECT_EQ(h.config.active_profile_name, "Race");
}

TEST(PedalsController, SavingOverAProfileLinkedToADeviceIsRefusedAndLeavesTheDevice) {
    PedalsHarness h;
    std::filesystem::create_directories(h.dir.path() / "pedals");
    const std::filesystem::path device = h.dir.path() / "null";
    // A character device needs privileges to create, so the test is skipped where it cannot make
    // one.
    if (!make_special_file(device, SpecialFile::CharDevice)) GTEST_SKIP() << "no device can be made here (needs root)";
    std::filesystem::create_symlink(device, h.dir.file("pedals", "x"));
    const auto before = identity_of(device);

    // Selecting the link reads the built-in values, so the device behind it is not parsed as a
    // profile.
    h.frame([](PedalsConfig&, PageActions& a) { a.selected = "x"; });  // reads the built-in values
    EXPECT_EQ(h.config.throttle, pedals_config_default().throttle);
    h.frame();
    ASSERT_EQ(h.config.edited_profile_name, "x");
    const std::string active = h.config.active_profile_name;
    ::testing::internal::CaptureStderr();
    h.frame([](PedalsConfig&, PageActions& a) { a.save = true; });
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Failed to save profile: Not a regular file\n");
    EXPECT_EQ(h.config.active_profile_name, active);
    // The device's identity and the link are compared before and after, to show the save neither
    // replaced nor wrote through the link.
    EXPECT_EQ(identity_of(device), before);
    EXPECT_TRUE(std::filesystem::is_symlink(h.dir.file("pedals", "x")));
}

TEST(PedalsController, DeleteRemovesTheActiveProfileAndLoadsTheBuiltInOne) {
    PedalsHarness h;
    PedalsConfig device = pedal_set_defaults();
    // The device's clutch filter of 1 differs from the default 20. This lets the test see that the
    // delete loads the defaults while the snapshot stays at 1.
    device.clutch.filter_level = 1;
    h.device_reports(device);
    h.frame();
    h.config.edited_profile_name = "Race";
    h.frame([](PedalsConfig&, PageActions& a) { a.save = true; });
    ASSERT_TRUE(std::filesystem::exists(h.dir.file("pedals", "Race")));

    h.frame([](PedalsConfig&, PageActions& a) { a.remove = true; });
    EXPECT_FALSE(std::filesystem::exists(h.dir.file("pedals", "Race")));
    EXPECT_EQ(h.config.active_profile_name, DEFAULT_PROFILE_NAME);
    EXPECT_EQ(h.config.clutch.filter_level, 20u);
    EXPECT_EQ(h.config.device_snapshot->clutch.filter_level, 1u);
    EXPECT_TRUE(h.sent.drain().empty());
    // The built-in values now differ from the snapshot, so they are shown as unapplied, yet
    // nothing was sent.
    EXPECT_TRUE(h.frame().auto_apply.has_changes);

    ::testing::internal::CaptureStderr();
    // The built-in profile is active now, so a second delete is refused with its message.
    h.frame([](PedalsConfig&, PageActions& a) { a.remove = true; });
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Failed to delete profile: Cannot delete Default Profile\n");
}

// A delete is no request to change the pedal set: with automatic apply on, the built-in values it
// loads are shown as unapplied and wait for Apply; an edit in progress is not applied either.
TEST(PedalsController, DeleteArmsNoAutomaticApply) {
    PedalsHarness h;
    h.settings.auto_apply = true;
    h.settings.auto_apply_interval = 1;
    PedalsConfig device = pedal_set_defaults();
    device.clutch.filter_level = 1;
    h.device_reports(device);
    h.frame();
    h.config.edited_profile_name = "Race";
    h.frame([](PedalsConfig&, PageActions& a) { a.save = true; });
    // The edit comes after the save, so a deadline is armed while "Race" is active.
    h.frame([](PedalsConfig& c, PageActions&) { c.throttle.bottom_dz = 7; });  // arms the countdown
    ASSERT_TRUE(h.config.auto_apply_deadline.has_value());
    h.sent.drain();

    h.frame([](PedalsConfig&, PageActions& a) { a.remove = true; });
    // The delete clears the pending deadline as well as arming none of its own.
    EXPECT_FALSE(h.config.auto_apply_deadline.has_value());
    h.clock.advance(5s);
    const PedalsFrame f = h.frame();
    EXPECT_TRUE(f.auto_apply.has_changes);
    EXPECT_FALSE(f.auto_apply.countdown_seconds.has_value());
    EXPECT_TRUE(h.sent.drain().empty());
    EXPECT_EQ(h.config.device_snapshot->clutch.filter_level, 1u);

    // Asking for the values shown, even when they stay the same, ends the wait: Select of the
    // built-in profile, or Reset to it, arms the countdown again.
    for (const bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "Reset" : "Select");
        // Each pass first puts back the device snapshot and then deletes a freshly saved "Race",
        // so that unrequested_changes is set again before the Select or the Reset.
        h.device_reports(device);
        h.frame();
        h.config.edited_profile_name = "Race";
        h.frame([](PedalsConfig&, PageActions& a) { a.save = true; });
        h.frame([](PedalsConfig&, PageActions& a) { a.remove = true; });
        ASSERT_TRUE(h.config.unrequested_changes);
        h.frame([&](PedalsConfig&, PageActions& a) {
            if (reset) {
                a.reset = true;
            } else {
                a.selected = DEFAULT_PROFILE_NAME;
            }
        });
        h.sent.drain();
        // The Select or Reset clears the wait and arms the 1 s countdown, even though the values
        // shown do not change.
        EXPECT_TRUE(h.frame().auto_apply.countdown_seconds.has_value());
        h.clock.advance(5s);
        h.frame();
        expect_full_apply(h.sent.drain_writes(), h.config);
    }
}

TEST(PedalsController, EditingTheBuiltInProfileNamesItUnsaved) {
    PedalsHarness h;
    h.frame();
    h.frame([](PedalsConfig& c, PageActions&) { c.throttle.bottom_dz = 1; });
    // Before the edit, the built-in profile is active and nothing has been typed; after it, the
    // edited name becomes UNSAVED_PROFILE_NAME.
    EXPECT_EQ(h.config.edited_profile_name, UNSAVED_PROFILE_NAME);

    // A typed name stays.
    h.config.edited_profile_name = "Mine";
    h.frame([](PedalsConfig& c, PageActions&) { c.throttle.bottom_dz = 2; });
    EXPECT_EQ(h.config.edited_profile_name, "Mine");
}

TEST(PedalsController, TheToolbarNamesTheDeviceOnlyWhileItIsConnectedWithAName) {
    // A name is shown only when connected and non-empty; the other two cases both fall back to
    // NO_DEVICE_CONNECTED.
    EXPECT_EQ(device_display_name(true, "Drovanix Pedals"), "Drovanix Pedals");
    EXPECT_EQ(device_display_name(true, ""), NO_DEVICE_CONNECTED);
    EXPECT_EQ(device_display_name(false, "Drovanix Pedals"), NO_DEVICE_CONNECTED);
}

TEST(PedalsController, AHugeIntervalGivesTheLatestDeadline) {
    const Instant now = Instant{} + std::chrono::hours(5);
    // Both UINT64_MAX seconds and 2^62 seconds are expected to saturate at Instant::max rather
    // than overflow past it.
    EXPECT_EQ(deadline_after(now, UINT64_MAX), Instant::max());
    EXPECT_EQ(deadline_after(now, 1ull << 62), Instant::max());
    EXPECT_EQ(deadline_after(now, 5), now + 5s);

    SettingsConfig settings;
    settings.auto_apply = true;
    settings.auto_apply_interval = UINT64_MAX;
    std::optional<Instant> deadline;
    // With both flags true and the largest interval, the deadline saturates, nothing fires, and
    // the countdown shown is still a finite number of seconds greater than 2^32.
    const AutoApplyStep step = step_auto_apply(true, true, settings, deadline, now);
    EXPECT_EQ(deadline, Instant::max());
    EXPECT_FALSE(step.apply_now);
    ASSERT_TRUE(step.countdown_seconds.has_value());
    EXPECT_GT(*step.countdown_seconds, 1ull << 32);
}

}  // namespace
}  // namespace quarven::testing
