#pragma once
// Pure helpers of the button box page and its LED editor: the LED layout of the picture, the
// hit test, the palette, the LED shades, colour texts and the slot prefix of profile names.

#include <imgui.h>
#include <imgui_internal.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/records.hpp"
#include "usb/device/reports.hpp"

namespace quarven {

// LED_COUNT (29) comes with the device reports.
// The colour given to LEDs missing from a stored list.
inline constexpr const char* DEFAULT_LED_COLOR_TEXT = "#FF9400D3";

inline constexpr const char* BUTTON_BOX_BASE_IMAGE = "bytes://../../../assets/button_box/base.png";
inline constexpr const char* BUTTON_BOX_TOP_IMAGE = "bytes://../../../assets/button_box/top.png";
inline constexpr const char* BUTTON_BOX_LOGO_LED_IMAGE = "bytes://../../../assets/button_box/logo_led.png";

enum class LedShape : std::uint32_t {
    CircularKey = 0,
    TallKey = 1,
    ArrowUp = 2,
    ArrowDown = 3,
    ArrowLeft = 4,
    ArrowRight = 5,
    Logo = 6,
};

// One LED on the picture: centre and size as fractions of the picture rectangle.
struct LedHitArea {
    float center_x;
    float center_y;
    float width;
    float height;
    LedShape shape;
};

extern const std::array<LedHitArea, LED_COUNT> LED_LAYOUT;

// Screen geometry of LED i on the picture rectangle.
struct LedGeometry {
    ImVec2 center;
    ImVec2 size;
    LedShape shape;
};
LedGeometry led_geometry(const ImRect& picture, std::size_t i);

// The edge light's rectangle F on the picture rectangle.
ImRect edge_light_rect(const ImRect& picture);

// The LED a click at `pointer` selects: the nearest centre strictly closer than 32 px (the lower
// number on a tie), replaced by LED 0 inside the 20 px band along the edge light; or none.
std::optional<std::size_t> led_at(const ImRect& picture, ImVec2 pointer);

// Brings the list to exactly LED_COUNT entries: extra entries dropped, missing ones filled with
// DEFAULT_LED_COLOR_TEXT.
void fit_led_colors(std::vector<std::string>& colors);

// Linear light to an sRGB byte as the palette and the shades encode it (halves round up).
std::uint8_t encode_linear_to_srgb8(float linear);

// The palette cell k (0 to 71): five HSV rows and a row of greys, twelve cells a row.
inline constexpr int PALETTE_COLUMNS = 12;
inline constexpr int PALETTE_CELLS = 72;
Rgb palette_color(int k);

// An 8-bit premultiplied colour (red, green, blue already multiplied by alpha).
struct PremultipliedColor {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const PremultipliedColor&) const = default;
};
// The colour taken to linear light, all four components (alpha 1) times `factor`.
PremultipliedColor led_shade(const Rgb& color, float factor);

// "#FF" and red, green, blue as upper-case hexadecimal digits: the text the editor writes.
std::string led_color_text(const Rgb& color);

// The memory slot a profile name carries (the profile store's rule), or nothing.
std::optional<std::uint8_t> parse_slot_prefix(std::string_view name);
// The text after the first "-" when the name carries a slot, else the whole name.
std::string strip_slot_prefix(std::string_view name);

}  // namespace quarven
