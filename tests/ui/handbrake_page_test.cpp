// The handbrake page drawn by the application's frame update in a headless window.

#include <gtest/gtest.h>
#include <imgui.h>

#include <filesystem>
#include <string>

#include "pages/handbrake_controller.hpp"
#include "pages/pedals_panels.hpp"
#include "pedals_page_harness.hpp"
#include "pedals_test_support.hpp"

namespace quarven::testing {
namespace {

TEST(HandbrakePage, TakesInTheHandbrakesConfigurationAndAppliesAReset) {
    AppHarness h(Page::Handbrake);
    h.frames(2);
    HandBrakeChannelConfig device = handbrake_config_default().handbrake;
    device.button_trigger = 42;
    device.max_force = 9;
    h.connect_handbrake(device, "Drift");
    h.frames(2);
    EXPECT_EQ(h.app.handbrake_config.handbrake.button_trigger, 42u);
    EXPECT_EQ(h.app.handbrake_config.active_profile_name, "Drift");
    EXPECT_EQ(h.app.handbrake_config.edited_profile_name, "Drift");
    EXPECT_TRUE(h.sent.drain().empty());

    h.click(toolbar_button_centre("Reset Config"));
    auto writes = h.sent.drain_writes();
    ASSERT_EQ(writes.size(), 1u) << "the default channel is previewed";
    EXPECT_EQ(writes[0].device, DEVICE_HANDBRAKE);
    EXPECT_EQ(writes[0].report, handbrake_channel_report(handbrake_config_default().handbrake));
    EXPECT_EQ(h.app.handbrake_config.active_profile_name, DEFAULT_PROFILE_NAME);

    h.click(toolbar_button_centre("Apply Config"));
    writes = h.sent.drain_writes();
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].report, handbrake_channel_report(handbrake_config_default().handbrake));
    EXPECT_EQ(writes[1].report, commit_bytes());
    EXPECT_EQ(h.app.handbrake_config.device_snapshot->handbrake.button_trigger, 5u);
}

TEST(HandbrakePage, CalibrateOpensTheWindowForTheHandbrake) {
    AppHarness h(Page::Handbrake);
    h.connect_handbrake(handbrake_config_default().handbrake, DEFAULT_PROFILE_NAME);
    h.frames(2);
    h.click(toolbar_button_centre("Calibrate"));
    EXPECT_TRUE(h.app.show_calibration);
    EXPECT_EQ(h.app.calibration_device, 1);
}

TEST(HandbrakePage, TheToolbarButtonsDoNothingWithoutAHandbrake) {
    AppHarness h(Page::Handbrake);
    h.frames(2);
    h.click(toolbar_button_centre("Calibrate"));
    h.click(toolbar_button_centre("Reset Config"));
    EXPECT_FALSE(h.app.show_calibration) << "disabled while disconnected";
    EXPECT_TRUE(h.sent.drain().empty());
}

}  // namespace
}  // namespace quarven::testing
