// The pedals page drawn by the application's frame update in a headless window: intake of the
// pedal set's configuration, edits with the pointer, the toolbar's and the profile table's
// buttons, and the automatic apply acting only while the page is shown.

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "app/configurator_app.hpp"
#include "app/frame.hpp"
#include "app/theme.hpp"
#include "config/profile_loading.hpp"
#include "headless_gui.hpp"
#include "pages/pedals_controller.hpp"
#include "pages/pedals_panels.hpp"
#include "pedals_page_harness.hpp"
#include "pedals_test_support.hpp"
#include "widgets/toolbar.hpp"

namespace quarven::testing {
namespace {

using namespace std::chrono_literals;

// The device's side of a decoded configuration response holding the built-in values.
PedalsConfig pedal_set_defaults() {
    PedalsConfig device = pedals_config_default();
    device.brake.top_dz = 0;
    return device;
}

void expect_full_apply(const std::vector<WriteConfigCommand>& writes, const PedalsConfig& config) {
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

TEST(PedalsPage, TakesInTheConfigurationOfAConnectingPedalSetWithItsMatchedName) {
    AppHarness h(Page::Pedals);
    h.frames(2);
    PedalsConfig device = pedal_set_defaults();
    device.throttle.filter_level = 7;
    device.brake.max_force = 90;
    h.connect_pedals(device, "Race");
    h.frames(2);

    const PedalsConfig& c = h.app.pedals_config;
    EXPECT_EQ(c.throttle.filter_level, 7u);
    EXPECT_EQ(c.brake.max_force, 90u);
    EXPECT_EQ(c.active_profile_name, "Race");
    EXPECT_EQ(c.edited_profile_name, "Race");
    ASSERT_TRUE(c.device_snapshot.has_value());
    EXPECT_EQ(c.device_snapshot->throttle.filter_level, 7u);
    EXPECT_TRUE(h.sent.drain().empty()) << "a connection sends nothing from the page";
    {
        const auto state = h.shared->read();
        EXPECT_FALSE(state->pedals_status.pending_report.has_value());
        EXPECT_FALSE(state->pedals_status.pending_profile_name.has_value());
    }
    // Nothing is unapplied: "Apply Config" is disabled and a click sends nothing.
    h.click(toolbar_button_centre("Apply Config"));
    EXPECT_TRUE(h.sent.drain().empty());
}

TEST(PedalsPage, DraggingADeadZonePreviewsThatChannelAndApplySendsTheWholeSet) {
    AppHarness h(Page::Pedals);
    h.connect_pedals(pedal_set_defaults(), DEFAULT_PROFILE_NAME);
    h.frames(2);
    const ImRect area = last_control_area("Throttle", "Deadzones");
    ASSERT_GT(area.GetWidth(), 100.0f);

    // The lower handle sits at 5 %: drag it to about 30 %.
    const float y = area.GetCenter().y;
    const auto x_at = [&](float v) { return area.Min.x + area.GetWidth() * v / 100.0f; };
    h.drag(ImVec2(x_at(5), y), ImVec2(x_at(30), y));
    EXPECT_EQ(h.app.pedals_config.throttle.bottom_dz, 30u);
    EXPECT_EQ(h.app.pedals_config.throttle.top_dz, 5u);

    const auto previews = h.sent.drain_writes();
    ASSERT_FALSE(previews.empty());
    for (const WriteConfigCommand& w : previews) {
        EXPECT_EQ(w.device, DEVICE_PEDALS);
        EXPECT_EQ(w.report.size(), 53u);
        EXPECT_EQ(w.report[1], CHANNEL_THROTTLE) << "only the throttle changed";
        EXPECT_NE(w.report[1], 0x05) << "no commit in a preview";
    }
    EXPECT_EQ(previews.back().report, padded({0x03, 0x01, 5, 30, 20, 0, 20, 40, 60, 80, 100}));

    h.click(toolbar_button_centre("Apply Config"));
    expect_full_apply(h.sent.drain_writes(), h.app.pedals_config);
    h.frames(2);
    h.click(toolbar_button_centre("Apply Config"));
    EXPECT_TRUE(h.sent.drain().empty()) << "applied: the button is disabled again";
}

TEST(PedalsPage, AutomaticApplyActsOnlyWhileThePageIsShown) {
    AppHarness h(Page::Pedals);
    h.app.app_settings.auto_apply = true;
    h.app.app_settings.auto_apply_interval = 1;
    h.connect_pedals(pedal_set_defaults(), DEFAULT_PROFILE_NAME);
    h.frames(2);
    const ImRect area = last_control_area("Clutch", "Deadzones");
    const float y = area.GetCenter().y;
    h.drag(ImVec2(area.Min.x + area.GetWidth() * 0.95f, y), ImVec2(area.Min.x + area.GetWidth() * 0.80f, y));
    EXPECT_EQ(h.app.pedals_config.clutch.top_dz, 20u);
    h.sent.drain();
    EXPECT_EQ(h.last_frame.repaint_after(), COUNTDOWN_REPAINT_INTERVAL);

    h.app.current_page = Page::Home;
    h.clock.advance(5s);
    h.frames(3);
    EXPECT_TRUE(h.sent.drain().empty()) << "the deadline waits while another page is shown";

    h.app.current_page = Page::Pedals;
    h.frame();
    expect_full_apply(h.sent.drain_writes(), h.app.pedals_config);
    h.clock.advance(5s);
    h.frames(3);
    EXPECT_TRUE(h.sent.drain().empty()) << "fires once";
}

TEST(PedalsPage, ResetAndCalibrateFromTheToolbar) {
    AppHarness h(Page::Pedals);
    PedalsConfig device = pedal_set_defaults();
    device.throttle.filter_level = 3;
    h.connect_pedals(device, "Race");
    h.frames(2);

    h.click(toolbar_button_centre("Reset Config"));
    const auto writes = h.sent.drain_writes();
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(writes[0].report, throttle_report(pedals_config_default().throttle));
    EXPECT_EQ(h.app.pedals_config.throttle.filter_level, 20u);
    EXPECT_EQ(h.app.pedals_config.active_profile_name, DEFAULT_PROFILE_NAME);
    EXPECT_EQ(h.app.pedals_config.device_snapshot->throttle.filter_level, 3u);

    h.app.calibration_device = 1;
    h.click(toolbar_button_centre("Calibrate"));
    EXPECT_TRUE(h.app.show_calibration);
    EXPECT_EQ(h.app.calibration_device, 0);
}

TEST(PedalsPage, SaveAndDeleteFromTheProfileTable) {
    AppHarness h(Page::Pedals);
    h.frames(2);
    h.app.pedals_config.edited_profile_name = "Race";
    h.app.pedals_config.brake.bottom_dz = 11;
    h.frame();
    h.click(profile_button_centre("Save"));
    const auto race = h.dir.file("pedals", "Race");
    ASSERT_TRUE(std::filesystem::exists(race));
    EXPECT_NE(read_text_file(race).find("active_profile_name = \"Race\""), std::string::npos);
    EXPECT_EQ(h.app.pedals_config.active_profile_name, "Race");
    h.frame();
    EXPECT_EQ(h.app.pedals_config.edited_profile_name, "Race");

    h.click(profile_button_centre("Delete"));
    EXPECT_FALSE(std::filesystem::exists(race));
    EXPECT_EQ(h.app.pedals_config.active_profile_name, DEFAULT_PROFILE_NAME);
    EXPECT_EQ(h.app.pedals_config.brake.bottom_dz, 5u);
    EXPECT_TRUE(h.sent.drain().empty());
}

}  // namespace
}  // namespace quarven::testing
