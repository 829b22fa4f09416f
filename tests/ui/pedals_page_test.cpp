// The pedals page drawn by the application's frame update in a headless window: intake of the
// pedal set's configuration, edits with the pointer, the toolbar's and the profile table's
// buttons, and the automatic apply acting only while the page is shown.

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

#include "app/configurator_app.hpp"
#include "app/frame.hpp"
#include "app/theme.hpp"
#include "config/builtin.hpp"
#include "config/profile_loading.hpp"
#include "headless_gui.hpp"
#include "pages/pedals_controller.hpp"
#include "pages/pedals_panels.hpp"
#include "pedals_controller_harness.hpp"
#include "pedals_page_harness.hpp"
#include "pedals_test_support.hpp"
#include "widgets/toolbar.hpp"

namespace quarven::testing {
namespace {

using namespace std::chrono_literals;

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

TEST(PedalsPage, MovingAccuracyLevelsSendsOneThrottleReportPerChangedFrameAndNamesTheProfileUnsaved) {
    AppHarness h(Page::Pedals);
    h.connect_pedals(pedal_set_defaults(), DEFAULT_PROFILE_NAME);
    h.frames(2);
    const ImRect area = last_control_area("Throttle", "Accuracy Levels");
    ASSERT_GT(area.GetWidth(), 100.0f);
    const float y = area.GetCenter().y;
    const float knob = area.Min.x + area.GetWidth() * 20.0f / 25.0f;
    // Five steps of one level each (the first 6 px only start the drag).
    const float step = area.GetWidth() / 25.0f;
    h.gui.mouse_move(ImVec2(knob, y));
    h.frame();
    h.gui.mouse_down();
    h.frame();
    std::vector<std::uint32_t> levels;
    for (int i = 1; i <= 5; ++i) {
        h.gui.mouse_move(ImVec2(knob - step * static_cast<float>(i) - 0.2f * step, y));
        h.frame();
        levels.push_back(h.app.pedals_config.throttle.filter_level);
    }
    h.gui.mouse_up();
    h.frame();
    const auto writes = h.sent.drain_writes();
    // One report for each frame in which the level changed, with that frame's level.
    std::vector<std::uint32_t> changed;
    std::uint32_t last = 20;
    for (std::uint32_t level : levels) {
        if (level != last) changed.push_back(level);
        last = level;
    }
    ASSERT_EQ(writes.size(), changed.size());
    for (std::size_t i = 0; i < writes.size(); ++i) {
        EXPECT_EQ(writes[i].report[1], CHANNEL_THROTTLE);
        EXPECT_EQ(writes[i].report[4], changed[i]);
    }
    EXPECT_LT(h.app.pedals_config.throttle.filter_level, 20u);
    EXPECT_TRUE(same_stored_fields(h.app.pedals_config.brake, h.app.pedals_config.device_snapshot->brake));
    EXPECT_EQ(h.app.pedals_config.edited_profile_name, UNSAVED_PROFILE_NAME);
}

TEST(PedalsPage, StoredValuesOutsideTheControlsStayUntilTheUserMovesThem) {
    AppHarness h(Page::Pedals);
    PedalsConfig& c = h.app.pedals_config;
    c.throttle.filter_level = 40;
    c.throttle.top_dz = 120;  // the upper handle sits at the track's left end
    c.clutch.bottom_dz = 60;
    c.brake.max_force = 250;
    c.brake.bottom_dz = 16777217;  // a float cannot hold it
    const PedalsConfig before = c;
    h.frames(5);
    EXPECT_TRUE(same_stored_fields(c.throttle, before.throttle));
    EXPECT_EQ(c.brake.max_force, 250u);
    EXPECT_EQ(c.brake.bottom_dz, 16777217u);
    EXPECT_EQ(c.clutch.bottom_dz, 60u);
    EXPECT_TRUE(h.sent.drain().empty()) << "viewing the page sends nothing";

    // Dragging the lower dead-zone handle brings it into its range.
    const ImRect area = last_control_area("Clutch", "Deadzones");
    const float y = area.GetCenter().y;
    h.drag(ImVec2(area.Min.x + 2.0f, y), ImVec2(area.Min.x + area.GetWidth() * 0.3f, y));
    EXPECT_EQ(c.clutch.bottom_dz, 30u);
    EXPECT_EQ(c.clutch.top_dz, 5u);
}

TEST(PedalsPage, TheDeadZoneHandleNearerThePointerFollowsItWithinItsLimit) {
    AppHarness h(Page::Pedals);
    h.frames(2);
    const ImRect area = last_control_area("Throttle", "Deadzones");
    const float y = area.GetCenter().y;
    const auto x_at = [&](float v) { return area.Min.x + area.GetWidth() * v / 100.0f; };
    // From the lower handle at 5 % to 80 %: the lower handle stops at 45, then the pointer is
    // nearer the upper handle (95 %), which jumps to it.
    h.drag(ImVec2(x_at(5), y), ImVec2(x_at(80), y), 15);
    EXPECT_EQ(h.app.pedals_config.throttle.bottom_dz, 45u);
    EXPECT_EQ(h.app.pedals_config.throttle.top_dz, 20u);

    struct Step {
        float lower, upper, pointer;  // pointer on a track from 100 to 300 px, range 0 to 100
        float want_lower, want_upper;
    };
    const Step steps[] = {
        {20, 80, 200, 45, 80},  // exactly halfway: the lower handle, limited to 45
        {20, 80, 140, 20, 80},  // 20 is nearer: the lower handle takes the pointer's value
        {20, 80, 201, 20, 55},  // nearer the upper one: it takes 51, limited to 55
        {20, 80, 290, 20, 95},
        {60, -20, 102, 60, 55},  // a top dead zone of 120 puts the upper handle left of the track
        {5, 95, 50, 0, 95},      // left of the track: the range's start
    };
    for (const Step& s : steps) {
        float lower = s.lower;
        float upper = s.upper;
        deadzone_drag_step(lower, upper, s.pointer, 100.0f, 300.0f, 0.0f, 100.0f);
        EXPECT_EQ(lower, s.want_lower) << s.lower << " " << s.upper << " at " << s.pointer;
        EXPECT_EQ(upper, s.want_upper) << s.lower << " " << s.upper << " at " << s.pointer;
    }
    EXPECT_EQ(deadzone_value_at(100.0f, 100.0f, 300.0f, 0.0f, 100.0f), 0.0f);
    EXPECT_EQ(deadzone_value_at(50.0f, 100.0f, 300.0f, 0.0f, 100.0f), 0.0f);
    EXPECT_EQ(deadzone_value_at(201.0f, 100.0f, 300.0f, 0.0f, 100.0f), 51.0f);  // 50.5 rounds up
    EXPECT_EQ(deadzone_value_at(900.0f, 100.0f, 300.0f, 0.0f, 100.0f), 100.0f);
}

TEST(PedalsPage, DeadZoneHandlesAtTheTracksEndsArePressedWhereTheyAreDrawn) {
    AppHarness h(Page::Pedals);
    PedalChannelConfig& throttle = h.app.pedals_config.throttle;
    throttle.bottom_dz = 0;
    throttle.top_dz = 0;
    h.frames(2);
    const ImRect area = last_control_area("Throttle", "Deadzones");
    const float y = area.GetCenter().y;
    // The upper handle's centre is the area's right end; press it there, or at its outer part.
    h.drag(ImVec2(area.Max.x, y), ImVec2(area.Min.x + area.GetWidth() * 0.7f, y));
    EXPECT_EQ(throttle.top_dz, 30u);
    throttle.top_dz = 0;
    h.frames(1);
    h.drag(ImVec2(area.Max.x + 6.0f, y), ImVec2(area.Min.x + area.GetWidth() * 0.8f, y));
    EXPECT_EQ(throttle.top_dz, 20u);
    h.drag(ImVec2(area.Min.x - 6.0f, y), ImVec2(area.Min.x + area.GetWidth() * 0.25f, y));
    EXPECT_EQ(throttle.bottom_dz, 25u);
}

TEST(PedalsPage, APresetThumbnailGlidesTheCurveAndPreviewsEachStep) {
    AppHarness h(Page::Pedals);
    h.connect_pedals(pedal_set_defaults(), DEFAULT_PROFILE_NAME);
    h.frames(2);
    h.click(last_control_area("Brake", "Preset 3").GetCenter());
    const PedalChannelConfig& brake = h.app.pedals_config.brake;
    EXPECT_EQ(brake.output_curve_preset, 3u);
    h.frames(120);
    EXPECT_FALSE(brake.animation_target.has_value());
    EXPECT_EQ(brake.output_curve, curve_preset_points(2));
    const auto writes = h.sent.drain_writes();
    ASSERT_GE(writes.size(), 2u) << "the glide is previewed as it goes";
    for (const WriteConfigCommand& w : writes) EXPECT_EQ(w.report[1], CHANNEL_BRAKE);
    EXPECT_EQ(writes.back().report, brake_report(brake));
}

// The height of the middle of the line under the toolbar in the last frame: the separator runs to the
// central panel's right edge, where nothing else of the page is drawn in its colour.
float separator_line_y() {
    const ImU32 colour = current_visuals().noninteractive.bg_stroke.color;
    const ImDrawData* data = ImGui::GetDrawData();
    float top = 1e9f;
    float bottom = -1e9f;
    for (int l = 0; data != nullptr && l < data->CmdListsCount; ++l) {
        for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer) {
            if (v.col != colour || v.pos.x < 1375.0f || v.pos.y > 120.0f) continue;
            top = std::min(top, v.pos.y);
            bottom = std::max(bottom, v.pos.y);
        }
    }
    return (top + bottom) / 2.0f;
}

TEST(PedalsPage, TheLineUnderTheToolbarStandsAtTheSameHeightOnEveryDevicePage) {
    // 20 px, the 32 px toolbar, 10 px, then the middle of the 6 px separator.
    constexpr float expected = 20.0f + 32.0f + 10.0f + 3.0f;
    for (const Page page : {Page::Pedals, Page::Handbrake, Page::ButtonBox}) {
        for (const Theme theme : {Theme::Dark, Theme::Light}) {
            AppHarness h(page, theme);
            h.frames(2);
            EXPECT_NEAR(separator_line_y(), expected, 1.0f) << static_cast<int>(page) << " " << static_cast<int>(theme);
        }
    }
}

}  // namespace
}  // namespace quarven::testing
