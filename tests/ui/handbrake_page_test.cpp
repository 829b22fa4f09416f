// The handbrake page drawn by the application's frame update in a headless window.

#include <gtest/gtest.h>
#include <imgui.h>

#include <filesystem>
#include <string>

#include "pages/handbrake_controller.hpp"
#include "pages/handbrake_panel.hpp"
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

TEST(HandbrakePage, MovingTheTriggerPointPreviewsTheHandbrakeReport) {
    AppHarness h(Page::Handbrake);
    h.connect_handbrake(handbrake_config_default().handbrake, DEFAULT_PROFILE_NAME);
    h.frames(2);
    const ImRect area = last_control_area("Handbrake", "Trigger Point");
    ASSERT_GT(area.GetWidth(), 100.0f);
    const float y = area.GetCenter().y;
    h.drag(ImVec2(area.Min.x + area.GetWidth() * 0.05f, y), ImVec2(area.Max.x + 40.0f, y));
    EXPECT_EQ(h.app.handbrake_config.handbrake.button_trigger, 100u);
    const auto writes = h.sent.drain_writes();
    ASSERT_FALSE(writes.empty());
    for (const WriteConfigCommand& w : writes) {
        EXPECT_EQ(w.device, DEVICE_HANDBRAKE);
        EXPECT_EQ(w.report[1], 0x02);
    }
    EXPECT_EQ(writes.back().report, padded({0x03, 0x02, 100, 5, 20, 0, 20, 40, 60, 80, 100, 5}));
}

// Whether the last frame drew anything in the given colour.
bool drew_colour(ImU32 colour) {
    const ImDrawData* data = ImGui::GetDrawData();
    for (int l = 0; data != nullptr && l < data->CmdListsCount; ++l) {
        for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer) {
            if (v.col == colour) return true;
        }
    }
    return false;
}

TEST(HandbrakePage, TheTriggerPointKnobTurnsOrangeWhileTheButtonIsPressed) {
    AppHarness h(Page::Handbrake);
    h.connect_handbrake(handbrake_config_default().handbrake, DEFAULT_PROFILE_NAME);
    h.frames(2);
    EXPECT_FALSE(drew_colour(TRIGGER_PRESSED_KNOB));
    h.shared->write()->handbrake_status.button_pressed = true;
    h.frame();
    EXPECT_TRUE(drew_colour(TRIGGER_PRESSED_KNOB));
    h.shared->write()->handbrake_status.button_pressed = false;
    h.frame();
    EXPECT_FALSE(drew_colour(TRIGGER_PRESSED_KNOB));
    EXPECT_EQ(h.app.handbrake_config.handbrake.button_trigger, 5u);
}

}  // namespace
}  // namespace quarven::testing
