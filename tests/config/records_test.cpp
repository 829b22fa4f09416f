/*
 * Checks the config records through their helpers: the values the default factories give, that
 * take_snapshot stores a copy without a nested snapshot, that copying a record also copies its
 * snapshot and page state, and the exact text to_debug_string prints. The later tests start from
 * the defaults, so a changed default can break them as well as the first test.
 */
#include <gtest/gtest.h>

#include "config/records.hpp"

using namespace quarven;

TEST(Records, PedalDefaultsAndBrakeForce) {
    const PedalsConfig p = pedals_config_default();
    EXPECT_EQ(p.brake.top_dz, 5u);
    EXPECT_EQ(p.brake.max_force, std::optional<std::uint32_t>(60));
    EXPECT_FALSE(p.throttle.max_force.has_value());
    EXPECT_FALSE(p.clutch.max_force.has_value());
    EXPECT_EQ(p.throttle.output_curve, (std::vector<std::uint32_t>{0, 20, 40, 60, 80, 100}));
    EXPECT_EQ(p.active_profile_name, "Default Profile");
    EXPECT_FALSE(p.device_snapshot.has_value());

    const HandBrakeConfig h = handbrake_config_default();
    EXPECT_EQ(h.handbrake.max_force, 5u);
    EXPECT_EQ(h.handbrake.button_trigger, 5u);
    EXPECT_EQ(h.handbrake.filter_level, 20u);

    const SettingsConfig s;
    EXPECT_EQ(s.language, "English");
    EXPECT_EQ(s.theme, Theme::Dark);
    EXPECT_FALSE(s.auto_apply);
    EXPECT_EQ(s.auto_apply_interval, 5u);
}

TEST(Records, SnapshotNeverNests) {
    PedalsConfig p = pedals_config_default();
    // Each round snapshots a record that already holds a snapshot. The new one must still have no
    // snapshot inside, and it must carry this round's filter_level, not the first round's.
    for (int i = 0; i < 5; ++i) {
        p.throttle.filter_level = 20 + i;
        take_snapshot(p);
        ASSERT_TRUE(p.device_snapshot.has_value());
        EXPECT_FALSE(p.device_snapshot->device_snapshot.has_value());
        EXPECT_EQ(p.device_snapshot->throttle.filter_level, 20u + i);
    }
    // Copies are deep: editing the copy's snapshot leaves the original alone.
    PedalsConfig copy = p;
    // The copy's snapshot must be its own object. If the pointer were shared, this 99 would show
    // up in p.
    copy.device_snapshot->brake.bottom_dz = 99;
    // 5 is the default bottom_dz that the snapshot took from pedals_config_default.
    EXPECT_EQ(p.device_snapshot->brake.bottom_dz, 5u);
    EXPECT_TRUE(same_stored_channels(p, *p.device_snapshot));
    // One curve point changes from 40 to 41, and that alone must make the stored channels differ.
    p.brake.output_curve[2] = 41;
    EXPECT_FALSE(same_stored_channels(p, *p.device_snapshot));
}

TEST(Records, ButtonBoxCopyKeepsPageState) {
    ButtonBoxConfig b;
    b.button_box.colors = {"#FF112233"};
    b.selected_led = 4;
    b.all_leds_selected = true;
    b.picker_color = {1, 2, 3};
    b.active_profile_name = "3-Race";
    b.edited_profile_name = "Wet";
    b.synced_device_profile = "3-Race";
    take_snapshot(b);
    const ButtonBoxConfig c = b;
    // The field checks that follow test the page state directly, whatever operator== compares.
    EXPECT_EQ(c, b);
    EXPECT_EQ(c.selected_led, std::optional<std::size_t>(4));
    EXPECT_TRUE(c.all_leds_selected);
    EXPECT_EQ(c.picker_color, (Rgb{1, 2, 3}));
    EXPECT_EQ(c.device_snapshot->button_box.colors, b.button_box.colors);
}

TEST(Records, DebugTextForm) {
    PedalChannelConfig brake = pedals_config_default().brake;
    // Optionals print as Some(...) or None, and lists print in brackets.
    EXPECT_EQ(to_debug_string(brake),
              "PedalChannelConfig { top_dz: 5, bottom_dz: 5, filter_level: 20, max_force: Some(60), "
              "output_curve_preset: 0, output_curve: [0, 20, 40, 60, 80, 100], display_points: None, "
              "animation_target: None, dragging_point_index: None }");
    brake.max_force.reset();
    // Whole numbers such as 0 and 100 still print with one decimal, so they appear as 0.0 and
    // 100.0.
    brake.display_points = std::vector<Point2>{{0.0, 0.5}, {20.25, 100.0}};
    brake.dragging_point_index = 3;
    const std::string s = to_debug_string(brake);
    EXPECT_NE(s.find("max_force: None"), std::string::npos);
    EXPECT_NE(s.find("display_points: Some([[0.0, 0.5], [20.25, 100.0]])"), std::string::npos);
    EXPECT_NE(s.find("dragging_point_index: Some(3)"), std::string::npos);

    EXPECT_EQ(to_debug_string(handbrake_config_default().handbrake),
              "HandBrakeChannelConfig { max_force: 5, bottom_dz: 5, filter_level: 20, output_curve_preset: 0, "
              "output_curve: [0, 20, 40, 60, 80, 100], button_trigger: 5, display_points: None, "
              "animation_target: None, dragging_point_index: None }");
}
