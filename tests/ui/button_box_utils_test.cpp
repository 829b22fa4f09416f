/*
 * Checks the button box page's helpers against fixed numbers. They cover the LED layout table and
 * its geometry in one picture rectangle, the nearest-centre hit test with its 32 px radius and
 * edge-light band, and fitting a stored colour list to 29 entries. They also cover the picker
 * palette, shading, colour text and the slot prefix of a profile name. One parameterised case
 * draws the palette in a headless GUI once per theme and reads its outline back from the host
 * window's vertices. The tests share only the picture rectangle and the hex helper.
 */
#include "pages/button_box/utils.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "pages/button_box/controls.hpp"
#include "widget_harness.hpp"

namespace quarven {
namespace {

// Positions from led_geometry and led_at are relative to this rectangle, so every pixel
// expectation below holds only for this exact size.
const ImRect kPicture(ImVec2(0, 0), ImVec2(400.0f, 570.370361f));

// Formats an Rgb as #RRGGBB in upper-case hex so palette results compare as short strings; eight
// bytes fit the seven characters plus the terminator.
std::string hex(const Rgb& c) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", c[0], c[1], c[2]);
    return buf;
}

// LED_LAYOUT must hold 29 entries: the logo at index 0, the tall key at 22 and the four arrows at
// 25 to 28. The logo size and the edge light frame are pinned to 0.01 px.
TEST(ButtonBoxLayout, TableShapesAndGeometry) {
    EXPECT_EQ(LED_LAYOUT.size(), 29u);
    EXPECT_EQ(LED_LAYOUT[0].shape, LedShape::Logo);
    EXPECT_EQ(LED_LAYOUT[22].shape, LedShape::TallKey);
    EXPECT_EQ(LED_LAYOUT[25].shape, LedShape::ArrowLeft);
    EXPECT_EQ(LED_LAYOUT[26].shape, LedShape::ArrowDown);
    EXPECT_EQ(LED_LAYOUT[27].shape, LedShape::ArrowRight);
    EXPECT_EQ(LED_LAYOUT[28].shape, LedShape::ArrowUp);
    const LedGeometry logo = led_geometry(kPicture, 0);
    EXPECT_NEAR(logo.size.x, 185.64f, 0.01f);
    EXPECT_NEAR(logo.size.y, 56.92f, 0.01f);
    const ImRect f = edge_light_rect(kPicture);
    EXPECT_NEAR(f.GetCenter().x, 200.72f, 0.01f);
    EXPECT_NEAR(f.GetWidth(), 392.6f, 0.01f);
}

TEST(ButtonBoxLayout, HitTest) {
    // On a key's centre.
    EXPECT_EQ(led_at(kPicture, led_geometry(kPicture, 5).center), 5u);
    // Inside the edge light's band: LED 0 wins even over the nearer right arrow.
    const ImVec2 band_click(378, 104);
    const ImVec2 arrow = led_geometry(kPicture, 27).center;
    // Precondition for the next check: the click lies within 32 px of the right arrow's centre, so
    // LED 0 can only win through the band rule.
    EXPECT_LT(std::hypot(band_click.x - arrow.x, band_click.y - arrow.y), 32.0f);
    EXPECT_EQ(led_at(kPicture, band_click), 0u);
    // Exactly 32 px from the nearest centre (away from the band): nothing.
    const ImVec2 key = led_geometry(kPicture, 10).center;
    EXPECT_EQ(led_at(kPicture, ImVec2(key.x, key.y + 32.0f)), std::nullopt);
    // Together with the previous line this makes the radius a strict bound: a distance below 32
    // hits and exactly 32 misses.
    EXPECT_EQ(led_at(kPicture, ImVec2(key.x, key.y + 31.9f)), 10u);
    // On the logo but more than 32 px from its centre: the hit test uses centres only.
    const ImVec2 logo = led_geometry(kPicture, 0).center;
    EXPECT_EQ(led_at(kPicture, ImVec2(logo.x + 60, logo.y)), std::nullopt);
    // Outside the picture and the frame.
    EXPECT_EQ(led_at(kPicture, ImVec2(-50, -50)), std::nullopt);
}

// Ties in distance go to the lower index. Float rounding can make the two distances to the
// midpoint differ, so 24 is demanded only when they compare exactly equal; otherwise the nearer
// LED must win.
TEST(ButtonBoxLayout, EqualDistancesSelectTheLowerLed) {
    // LED 24 and LED 25 lie 52 px apart on almost the same line: the point halfway between them.
    const ImVec2 a = led_geometry(kPicture, 24).center;
    const ImVec2 b = led_geometry(kPicture, 25).center;
    const ImVec2 mid((a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f);
    const float da = std::hypot(mid.x - a.x, mid.y - a.y);
    const float db = std::hypot(mid.x - b.x, mid.y - b.y);
    if (da == db) {
        EXPECT_EQ(led_at(kPicture, mid), 24u);
    } else {
        EXPECT_EQ(led_at(kPicture, mid), da < db ? 24u : 25u);
    }
}

// fit_led_colors keeps existing entries, truncates a longer list to its first 29 and pads a
// shorter one with #FF9400D3. Thirty entries lose the white 30th; three entries gain 26 padding
// entries at indices 3 to 28.
TEST(ButtonBoxColors, ListIsBroughtToTwentyNine) {
    std::vector<std::string> thirty(30, "#FF112233");
    thirty[29] = "#FFFFFFFF";
    fit_led_colors(thirty);
    EXPECT_EQ(thirty.size(), 29u);
    EXPECT_EQ(thirty.back(), "#FF112233");

    std::vector<std::string> three(3, "#FF000000");
    fit_led_colors(three);
    ASSERT_EQ(three.size(), 29u);
    EXPECT_EQ(three[2], "#FF000000");
    for (std::size_t i = 3; i < 29; ++i) EXPECT_EQ(three[i], "#FF9400D3");
}

TEST(ButtonBoxColors, Palette) {
    // Indices 0 to 11 form a wheel of full-strength hues. The later indices checked here (12, 13,
    // 24, 36, 37, 48, 49) are lighter or darker variants, and 60 to 71 are twelve greys running
    // from 255 down to 0.
    const char* row0[12] = {"#FF0000", "#FFBC00", "#FFFF00", "#BCFF00", "#00FF00", "#00FFBC",
                            "#00FFFF", "#00BCFF", "#0000FF", "#BC00FF", "#FF00FF", "#FF00BC"};
    for (int k = 0; k < 12; ++k) EXPECT_EQ(hex(palette_color(k)), row0[k]) << k;
    EXPECT_EQ(hex(palette_color(12)), "#FFAAAA");
    EXPECT_EQ(hex(palette_color(13)), "#FFDAAA");
    EXPECT_EQ(hex(palette_color(24)), "#FFDADA");
    EXPECT_EQ(hex(palette_color(36)), "#CB0000");
    EXPECT_EQ(hex(palette_color(37)), "#CB9500");
    EXPECT_EQ(hex(palette_color(48)), "#E7AAAA");
    EXPECT_EQ(hex(palette_color(49)), "#E7CBAA");
    const int greys[12] = {255, 231, 208, 185, 162, 139, 115, 92, 69, 46, 23, 0};
    for (int c = 0; c < 12; ++c)
        EXPECT_EQ(palette_color(60 + c), (Rgb{static_cast<std::uint8_t>(greys[c]), static_cast<std::uint8_t>(greys[c]),
                                              static_cast<std::uint8_t>(greys[c])}))
            << c;
}

// The palette cell of the picker colour is outlined 2.5 px outside its edge in a colour that
// shows on the panel: white on the dark one, black on the light one.
class PaletteOutline : public ::testing::TestWithParam<Theme> {};

TEST_P(PaletteOutline, CurrentColourStandsOutOnThePanel) {
    testing::HeadlessGui gui(GetParam());
    Rgb picker = palette_color(0);  // red, the first cell
    gui.frame(testing::hosted([&] { led_color_palette(picker, LED_PALETTE_CELL); }));
    const ImRect cell(testing::HOST_ORIGIN,
                      ImVec2(testing::HOST_ORIGIN.x + LED_PALETTE_CELL, testing::HOST_ORIGIN.y + LED_PALETTE_CELL));
    const ImU32 outline = GetParam() == Theme::Dark ? IM_COL32(255, 255, 255, 255) : IM_COL32(0, 0, 0, 255);
    ImRect near_cell = cell;
    near_cell.Expand(4.0f);
    // Starts inverted so the first Add sets both corners; if no vertex matches, it stays inverted
    // and the first containment check fails.
    ImRect drawn(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (const ImDrawVert& v : ImGui::FindWindowByName("widget_host")->DrawList->VtxBuffer) {
        if (v.col == outline && near_cell.Contains(v.pos)) drawn.Add(v.pos);
    }
    ImRect inner = cell;
    inner.Expand(2.0f);
    ImRect outer = cell;
    outer.Expand(3.0f);
    EXPECT_TRUE(drawn.Contains(inner)) << "an outline all round the cell";
    EXPECT_TRUE(outer.Contains(drawn)) << "and only just outside it";
}

INSTANTIATE_TEST_SUITE_P(BothThemes, PaletteOutline, ::testing::Values(Theme::Dark, Theme::Light),
                         [](const auto& info) { return info.param == Theme::Dark ? "Dark" : "Light"; });

TEST(ButtonBoxColors, ShadesAndTexts) {
    EXPECT_EQ(led_shade({255, 0, 0}, 0.6f), (PremultipliedColor{203, 0, 0, 153}));
    EXPECT_EQ(led_shade({255, 0, 0}, 0.3f), (PremultipliedColor{149, 0, 0, 77}));
    EXPECT_EQ(led_shade({0, 0, 0}, 0.6f), (PremultipliedColor{0, 0, 0, 153}));
    // The encoder clamps its input: anything below 0 gives 0 and anything above 1 gives 255.
    EXPECT_EQ(encode_linear_to_srgb8(-1.0f), 0);
    EXPECT_EQ(encode_linear_to_srgb8(2.0f), 255);
    EXPECT_EQ(encode_linear_to_srgb8(1.0f), 255);
    // The colour text is #AARRGGBB with the alpha fixed at FF.
    EXPECT_EQ(led_color_text({0, 128, 255}), "#FF0080FF");
    EXPECT_EQ(led_color_text({148, 0, 211}), "#FF9400D3");
}

// A slot is a decimal number of at most 255 before the first dash, with an optional plus and
// leading zeros. The prefix and its dash are stripped only when it parses; otherwise the name
// comes back unchanged, so "-Race" and "Race-2" keep their dashes.
TEST(ButtonBoxNames, SlotPrefix) {
    struct Case {
        const char* name;
        std::optional<std::uint8_t> slot;
        const char* stripped;
    };
    const Case cases[] = {
        {"255-Default", 255, "Default"},
        {"7-Race", 7, "Race"},
        {"+7-Race", 7, "Race"},
        {"007-Fog", 7, "Fog"},
        {"-Race", std::nullopt, "-Race"},
        {"300-Race", std::nullopt, "300-Race"},
        {"x-Race", std::nullopt, "x-Race"},
        {"Race", std::nullopt, "Race"},
        {"Race-2", std::nullopt, "Race-2"},
        {"7-", 7, ""},
        {"3-Race-Day", 3, "Race-Day"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parse_slot_prefix(c.name), c.slot) << c.name;
        EXPECT_EQ(strip_slot_prefix(c.name), c.stripped) << c.name;
    }
}

}  // namespace
}  // namespace quarven
