// The two looks: the toolkit's dark or light visuals with the program's three overrides, set on
// the ImGui style whole, so that switching theme leaves nothing of the other look behind.

#include <gtest/gtest.h>
#include <imgui.h>

#include "app/theme.hpp"
#include "headless_gui.hpp"

namespace quarven::testing {
namespace {

ImU32 style_color(ImGuiCol slot) { return ImGui::ColorConvertFloat4ToU32(ImGui::GetStyle().Colors[slot]); }

struct LookCase {
    Theme theme;
    bool dark;
    unsigned window_fill, panel_fill, label_text, window_stroke, button_fill, hovered_fill, pressed_fill;
    unsigned strong_text;
};

const LookCase LOOKS[] = {
    {Theme::Dark, true, 0x121419, 0x181A20, 0x8C8C8C, 0x3C3C3C, 0x3C3C3C, 0x464646, 0x373737, 0xFFFFFF},
    {Theme::Light, false, 0xF5F5F5, 0xFFFFFF, 0x505050, 0xBEBEBE, 0xE6E6E6, 0xDCDCDC, 0xA5A5A5, 0x000000},
};

class VisualStyle : public ::testing::TestWithParam<LookCase> {};

TEST_P(VisualStyle, OverridesAndBaseValuesReachTheImGuiStyle) {
    const LookCase& c = GetParam();
    // Start from the other look, so that every value checked must have been replaced.
    HeadlessGui gui(c.theme == Theme::Dark ? Theme::Light : Theme::Dark);
    apply_theme_visuals(gui.context(), c.theme);

    EXPECT_EQ(visuals_dark(), c.dark);
    const Visuals& v = current_visuals();
    EXPECT_EQ(v.dark_mode, c.dark);
    EXPECT_EQ(v.window_fill, rgb_hex(c.window_fill));
    EXPECT_EQ(v.panel_fill, rgb_hex(c.panel_fill));
    EXPECT_EQ(v.selection_bg, rgb_hex(0x25A995));
    EXPECT_EQ(v.window_rounding, 6.0f);
    EXPECT_EQ(v.weak_text_alpha, 0.6f);

    EXPECT_EQ(style_color(ImGuiCol_WindowBg), rgb_hex(c.panel_fill));  // the panels
    EXPECT_EQ(style_color(ImGuiCol_PopupBg), rgb_hex(c.window_fill));  // dialogs and pop-ups
    EXPECT_EQ(style_color(ImGuiCol_TextSelectedBg), rgb_hex(0x25A995));
    EXPECT_EQ(style_color(ImGuiCol_Header), rgb_hex(0x25A995));
    EXPECT_EQ(style_color(ImGuiCol_Text), rgb_hex(c.label_text));
    EXPECT_EQ(style_color(ImGuiCol_Border), rgb_hex(c.window_stroke));
    EXPECT_EQ(style_color(ImGuiCol_Separator), rgb_hex(c.window_stroke));
    EXPECT_EQ(style_color(ImGuiCol_Button), rgb_hex(c.button_fill));
    EXPECT_EQ(style_color(ImGuiCol_ButtonHovered), rgb_hex(c.hovered_fill));
    EXPECT_EQ(style_color(ImGuiCol_ButtonActive), rgb_hex(c.pressed_fill));
    EXPECT_EQ(style_color(ImGuiCol_ModalWindowDimBg), IM_COL32(0, 0, 0, 100));
    EXPECT_EQ(strong_text_color(), rgb_hex(c.strong_text));

    const ImGuiStyle& style = ImGui::GetStyle();
    EXPECT_EQ(style.WindowRounding, 6.0f);
    EXPECT_EQ(style.PopupRounding, 6.0f);
    EXPECT_EQ(style.FrameRounding, 2.0f);
    EXPECT_EQ(style.WindowBorderSize, 1.0f);
    EXPECT_EQ(style.DisabledAlpha, 0.5f);

    // The colour set follows the dark-mode flag of the visuals in force.
    EXPECT_EQ(current_theme_colors().background, theme_colors(c.dark).background);
}

INSTANTIATE_TEST_SUITE_P(BothThemes, VisualStyle, ::testing::ValuesIn(LOOKS),
                         [](const auto& info) { return info.param.dark ? "Dark" : "Light"; });

}  // namespace
}  // namespace quarven::testing
