// The handbrake page drawn by the application's frame update in a headless window.

#include <gtest/gtest.h>
#include <imgui.h>

#include <filesystem>
#include <set>
#include <string>

#include "app/theme.hpp"
#include "pages/handbrake_controller.hpp"
#include "pages/handbrake_panel.hpp"
#include "pages/pedals_panels.hpp"
#include "widgets/custom_slider.hpp"
#include "pedals_page_harness.hpp"
#include "pedals_test_support.hpp"

namespace quarven::testing {
namespace {

// The device reports a trigger of 42 under the profile "Drift", and the page takes both in without
// sending anything back. Reset then previews the default channel and falls back to the default
// profile name. Apply sends that channel again followed by the commit report.
TEST(HandbrakePage, TakesInTheHandbrakesConfigurationAndAppliesAReset) {
    AppHarness h(Page::Handbrake);
    h.frames(2);
    HandBrakeChannelConfig device = handbrake_config_default().handbrake;
    device.button_trigger = 42;
    device.max_force = 9;
    h.connect_handbrake(device, "Drift");
    h.frames(2);
    // Two frames after connecting, the page's copy holds what the device reported, and the profile
    // counts as both active and edited.
    EXPECT_EQ(h.app.handbrake_config.handbrake.button_trigger, 42u);
    EXPECT_EQ(h.app.handbrake_config.active_profile_name, "Drift");
    EXPECT_EQ(h.app.handbrake_config.edited_profile_name, "Drift");
    EXPECT_TRUE(h.sent.drain().empty());

    h.click(toolbar_button_centre("Reset Config"));
    auto writes = h.sent.drain_writes();
    // Reset writes once and only previews; it sends no commit.
    ASSERT_EQ(writes.size(), 1u) << "the default channel is previewed";
    EXPECT_EQ(writes[0].device, DEVICE_HANDBRAKE);
    EXPECT_EQ(writes[0].report, handbrake_channel_report(handbrake_config_default().handbrake));
    EXPECT_EQ(h.app.handbrake_config.active_profile_name, DEFAULT_PROFILE_NAME);

    h.click(toolbar_button_centre("Apply Config"));
    writes = h.sent.drain_writes();
    // Apply writes the channel first and the commit second, so the order of the two reports
    // matters.
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].report, handbrake_channel_report(handbrake_config_default().handbrake));
    EXPECT_EQ(writes[1].report, commit_bytes());
    // The device snapshot now holds the default trigger of 5, not the 42 it reported on connect.
    EXPECT_EQ(h.app.handbrake_config.device_snapshot->handbrake.button_trigger, 5u);
}

TEST(HandbrakePage, CalibrateOpensTheWindowForTheHandbrake) {
    AppHarness h(Page::Handbrake);
    h.connect_handbrake(handbrake_config_default().handbrake, DEFAULT_PROFILE_NAME);
    h.frames(2);
    h.click(toolbar_button_centre("Calibrate"));
    EXPECT_TRUE(h.app.show_calibration);
    // The page passes 1 as the calibration device; this test only pins that value.
    EXPECT_EQ(h.app.calibration_device, 1);
}

// With no handbrake connected, both toolbar buttons are disabled. A click opens no window and
// queues no write.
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
    // The drag below is laid out in fractions of the width, so a narrow or empty area would make
    // it meaningless.
    ASSERT_GT(area.GetWidth(), 100.0f);
    const float y = area.GetCenter().y;
    // The drag starts near the left end and goes 40 px past the right end. The value settles at
    // the slider's top of 100 rather than following the pointer beyond the track.
    h.drag(ImVec2(area.Min.x + area.GetWidth() * 0.05f, y), ImVec2(area.Max.x + 40.0f, y));
    EXPECT_EQ(h.app.handbrake_config.handbrake.button_trigger, 100u);
    const auto writes = h.sent.drain_writes();
    ASSERT_FALSE(writes.empty());
    // Every write sent during the drag goes to the handbrake and shares the same second byte.
    for (const WriteConfigCommand& w : writes) {
        EXPECT_EQ(w.device, DEVICE_HANDBRAKE);
        EXPECT_EQ(w.report[1], 0x02);
    }
    // Only the final preview, sent after the pointer stopped, is compared in full.
    EXPECT_EQ(writes.back().report, padded({0x03, 0x02, 100, 5, 20, 0, 20, 40, 60, 80, 100, 5}));
}

// Whether the last frame drew anything in the given colour.
bool drew_colour(ImU32 colour) {
    // The colour match is exact, alpha included, over every vertex of every draw list of the last
    // frame. With no draw data yet, it reports false.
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
    // The knob's colour follows the pressed flag from the shared status on the next frame, both on
    // and back off.
    EXPECT_FALSE(drew_colour(TRIGGER_PRESSED_KNOB));
    h.shared->write()->handbrake_status.button_pressed = true;
    h.frame();
    EXPECT_TRUE(drew_colour(TRIGGER_PRESSED_KNOB));
    h.shared->write()->handbrake_status.button_pressed = false;
    h.frame();
    EXPECT_FALSE(drew_colour(TRIGGER_PRESSED_KNOB));
    // Showing the pressed state never edits the configuration; the trigger keeps its default of 5.
    EXPECT_EQ(h.app.handbrake_config.handbrake.button_trigger, 5u);
}

// What the last frame drew, opaque, within a horizontal band: its extent, and whether all of it
// lies inside the clip rectangles it was drawn with (else part of it is cut away).
struct BandDrawing {
    // The bounds start inverted, so the first Add sets both corners. An empty band leaves them
    // inverted.
    ImRect bounds{FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX};
    // This is set when any kept vertex lies left or right of the clip rectangle of the command
    // that drew it. Only x is compared.
    bool clipped = false;
    bool has(ImU32 colour) const { return colours.find(colour) != colours.end(); }
    std::set<ImU32> colours;
};

// Vertices are reached through each command's indices, shifted by its VtxOffset, so each is judged
// against the clip rectangle it was drawn with. The band has no right limit, so anything drawn
// past the track's end shows up in bounds.Max.x. A vertex shared by several triangles is visited
// more than once, which changes neither the bounds nor the colour set.
BandDrawing drawn_in_band(float top, float bottom, float left) {
    BandDrawing out;
    const ImDrawData* data = ImGui::GetDrawData();
    for (int l = 0; data != nullptr && l < data->CmdListsCount; ++l) {
        const ImDrawList* list = data->CmdLists[l];
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            for (unsigned i = cmd.IdxOffset; i < cmd.IdxOffset + cmd.ElemCount; ++i) {
                const unsigned vertex = cmd.VtxOffset + list->IdxBuffer[static_cast<int>(i)];
                const ImDrawVert& v = list->VtxBuffer[static_cast<int>(vertex)];
                if ((v.col >> IM_COL32_A_SHIFT) != 255) continue;  // anti-aliasing fringes
                if (v.pos.y < top || v.pos.y > bottom || v.pos.x < left) continue;
                out.bounds.Add(v.pos);
                out.colours.insert(v.col);
                out.clipped = out.clipped || v.pos.x < cmd.ClipRect.x || v.pos.x > cmd.ClipRect.z;
            }
        }
    }
    return out;
}

// The test runs once per theme because the expected knob ring colour comes from that theme's
// palette.
class HandbrakeOutOfRange : public ::testing::TestWithParam<Theme> {};

// Each device value shown here lies past its slider's top. The knob must stand whole at the
// track's end and still be grabbed there. The trigger button is held, so its knob is drawn in the
// pressed colour.
TEST_P(HandbrakeOutOfRange, KnobsStandWholeAtTheTracksEndAndAreGrabbedThere) {
    AppHarness h(Page::Handbrake, GetParam());
    HandBrakeChannelConfig device = handbrake_config_default().handbrake;
    device.bottom_dz = 70;
    device.button_trigger = 150;
    device.filter_level = 40;
    device.max_force = 250;
    h.connect_handbrake(device, "Wide");
    h.shared->write()->handbrake_status.button_pressed = true;
    h.frames(3);
    // Clamping the knobs for display must not write the clamped values back to the device.
    EXPECT_TRUE(h.sent.drain().empty()) << "viewing sends nothing";

    const ThemeColors colors = theme_colors(GetParam() == Theme::Dark);
    struct Slider {
        const char* name;
        ImU32 knob_ring;
    };
    const Slider sliders[] = {{"Bottom Deadzone", colors.knob_ring},
                              {"Accuracy Levels", colors.knob_ring},
                              {"Trigger Point", TRIGGER_PRESSED_KNOB}};
    for (const Slider& slider : sliders) {
        const ImRect area = last_control_area("Handbrake", slider.name);
        ASSERT_GT(area.GetWidth(), 100.0f) << slider.name;
        // The drag area's rows, from its left end on (the header above it is not in the band).
        const BandDrawing band = drawn_in_band(area.Min.y, area.Max.y, area.Min.x);
        // The knob is centred on the track's end and reaches SLIDER_KNOB_REACH beyond it. Nothing
        // may be drawn further right.
        EXPECT_NEAR(band.bounds.Max.x, area.Max.x + SLIDER_KNOB_REACH, 1.0f)
            << slider.name << ": the knob at the track's end, nothing beyond it";
        EXPECT_FALSE(band.clipped) << slider.name << ": the knob is drawn whole";
        EXPECT_TRUE(band.has(slider.knob_ring)) << slider.name;
        // The knob's rows above and below the track hold only the knob, centred on the end.
        const BandDrawing knob = drawn_in_band(area.Min.y, area.GetCenter().y - 4.0f, area.Min.x);
        EXPECT_NEAR(knob.bounds.GetCenter().x, area.Max.x, 0.5f) << slider.name;
    }
    const HandBrakeChannelConfig& c = h.app.handbrake_config.handbrake;
    // The stored values stay as the device reported them, even though the knobs show the track's
    // end.
    EXPECT_EQ(c.bottom_dz, 70u);
    EXPECT_EQ(c.button_trigger, 150u);
    EXPECT_EQ(c.filter_level, 40u);

    // Pressed at the knob's centre and dragged: the value under the pointer.
    const ImRect trigger = last_control_area("Handbrake", "Trigger Point");
    const float y = trigger.GetCenter().y;
    // Pressing on the clamped knob and releasing at 60% of the track gives 60. This shows the grab
    // moves no offset into the value.
    h.drag(ImVec2(trigger.Max.x, y), ImVec2(trigger.Min.x + trigger.GetWidth() * 0.6f, y));
    EXPECT_EQ(c.button_trigger, 60u);
    const ImRect bottom = last_control_area("Handbrake", "Bottom Deadzone");
    // This press lands 6 px past the track's end, still on the knob. Releasing at the track's
    // middle gives 25.
    h.drag(ImVec2(bottom.Max.x + 6.0f, bottom.GetCenter().y),
           ImVec2(bottom.Min.x + bottom.GetWidth() * 0.5f, bottom.GetCenter().y));
    EXPECT_EQ(c.bottom_dz, 25u);
    // The Accuracy Levels knob was drawn at its end but never moved, so it keeps the device's 40.
    EXPECT_EQ(c.filter_level, 40u) << "kept until moved";
    const auto writes = h.sent.drain_writes();
    ASSERT_FALSE(writes.empty());
    // Only the last preview is compared, after both drags have taken effect.
    EXPECT_EQ(writes.back().report, padded({0x03, 0x02, 60, 25, 40, 0, 20, 40, 60, 80, 100, 250}));
}

// The name generator turns the parameter into "Dark" or "Light", which become the suffixes of the
// test names.
INSTANTIATE_TEST_SUITE_P(BothThemes, HandbrakeOutOfRange, ::testing::Values(Theme::Dark, Theme::Light),
                         [](const ::testing::TestParamInfo<Theme>& info) {
                             return info.param == Theme::Dark ? std::string("Dark") : std::string("Light");
                         });

}  // namespace
}  // namespace quarven::testing
