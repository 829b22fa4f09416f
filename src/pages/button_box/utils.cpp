/*
 * Pure helpers for the button box page, keeping no state between calls. A fixed table places the
 * 29 LEDs as fractions of the picture; led_geometry turns an entry into screen coordinates, and
 * led_at uses it with edge_light_rect to hit-test a click. palette_color and led_shade treat their
 * channels as linear light and both end in encode_linear_to_srgb8. The last helpers write colour
 * texts and read the slot prefix of profile names.
 */
#include "pages/button_box/utils.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "config/profile_store.hpp"

namespace quarven {

// Entry i is LED number i for led_geometry and led_at; entry 0, the logo, is also the LED the edge
// band selects.
const std::array<LedHitArea, LED_COUNT> LED_LAYOUT = {{
    {0.4994f, 0.8843f, 0.4641f, 0.0998f, LedShape::Logo},
    {0.8408f, 0.8799f, 0.1125f, 0.07889f, LedShape::CircularKey},
    {0.164f, 0.8794f, 0.1125f, 0.07889f, LedShape::CircularKey},
    {0.1624f, 0.7497f, 0.1125f, 0.07889f, LedShape::CircularKey},
    {0.332f, 0.7497f, 0.1125f, 0.07889f, LedShape::CircularKey},
    {0.5016f, 0.7497f, 0.1125f, 0.07889f, LedShape::CircularKey},
    {0.6713f, 0.7497f, 0.1125f, 0.07889f, LedShape::CircularKey},
    {0.8409f, 0.7497f, 0.1125f, 0.07889f, LedShape::CircularKey},
    {0.8417f, 0.6215f, 0.1125f, 0.07889f, LedShape::CircularKey},
    {0.6721f, 0.6215f, 0.1125f, 0.07889f, LedShape::CircularKey},
    {0.5025f, 0.6215f, 0.1125f, 0.07889f, LedShape::CircularKey},
    {0.3328f, 0.6215f, 0.1125f, 0.07889f, LedShape::CircularKey},
    {0.1632f, 0.6215f, 0.1125f, 0.07889f, LedShape::CircularKey},
    {0.2475f, 0.493f, 0.1125f, 0.07889f, LedShape::CircularKey},
    {0.4171f, 0.493f, 0.1125f, 0.07889f, LedShape::CircularKey},
    {0.5867f, 0.493f, 0.1125f, 0.07889f, LedShape::CircularKey},
    {0.7564f, 0.493f, 0.1125f, 0.07889f, LedShape::CircularKey},
    {0.8413f, 0.3642f, 0.1125f, 0.07889f, LedShape::CircularKey},
    {0.6717f, 0.3642f, 0.1125f, 0.07889f, LedShape::CircularKey},
    {0.502f, 0.3642f, 0.1125f, 0.07889f, LedShape::CircularKey},
    {0.3324f, 0.3642f, 0.1125f, 0.07889f, LedShape::CircularKey},
    {0.1628f, 0.3642f, 0.1125f, 0.07889f, LedShape::CircularKey},
    {0.1662f, 0.1566f, 0.1116f, 0.1701f, LedShape::TallKey},
    {0.3347f, 0.1567f, 0.1116f, 0.1701f, LedShape::TallKey},
    {0.5024f, 0.1814f, 0.1952f, 0.1375f, LedShape::CircularKey},
    {0.632f, 0.1818f, 0.02523f, 0.03563f, LedShape::ArrowLeft},
    {0.7572f, 0.2691f, 0.0508f, 0.01769f, LedShape::ArrowDown},
    {0.8821f, 0.1826f, 0.02523f, 0.03563f, LedShape::ArrowRight},
    {0.7571f, 0.09591f, 0.0508f, 0.01769f, LedShape::ArrowUp},
}};

namespace {

// In screen pixels, not picture fractions, so the reach stays 32 px whatever size the picture is
// drawn at.
constexpr float SELECT_RADIUS = 32.0f;
constexpr float EDGE_BAND = 20.0f;

// Inclusive containment (edges count as inside).
bool contains_inclusive(const ImRect& r, ImVec2 p) {
    return p.x >= r.Min.x && p.x <= r.Max.x && p.y >= r.Min.y && p.y <= r.Max.y;
}

}  // namespace

// Precondition: i below LED_COUNT. Example: on a 400 x 570.37 picture at (0,0), LED 1 is centred
// at about (336.3, 501.9).
LedGeometry led_geometry(const ImRect& picture, std::size_t i) {
    const LedHitArea& led = LED_LAYOUT[i];
    const ImVec2 size = picture.GetSize();
    return LedGeometry{ImVec2(picture.Min.x + size.x * led.center_x, picture.Min.y + size.y * led.center_y),
                       ImVec2(size.x * led.width, size.y * led.height), led.shape};
}

ImRect edge_light_rect(const ImRect& picture) {
    const ImVec2 size = picture.GetSize();
    // The edge light's centre and size are fixed fractions of the picture, so the frame scales
    // with it.
    const ImVec2 center(picture.Min.x + size.x * 0.5018f, picture.Min.y + size.y * 0.5016f);
    const ImVec2 half(size.x * 0.9815f / 2.0f, size.y * 0.988f / 2.0f);
    return ImRect(ImVec2(center.x - half.x, center.y - half.y), ImVec2(center.x + half.x, center.y + half.y));
}

std::optional<std::size_t> led_at(const ImRect& picture, ImVec2 pointer) {
    std::optional<std::size_t> nearest;
    float best = SELECT_RADIUS;
    for (std::size_t i = 0; i < LED_COUNT; ++i) {
        const ImVec2 c = led_geometry(picture, i).center;
        const float d = std::hypot(pointer.x - c.x, pointer.y - c.y);
        // The strict comparison keeps the earlier, lower index on a tie, and a pointer 32 px or
        // more from every centre leaves none.
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    const ImRect frame = edge_light_rect(picture);
    ImRect inner = frame;
    inner.Expand(-EDGE_BAND);
    // The band overrides the nearest key: a point inside the frame but within 20 px of its border
    // (Expand(-20) shrinks each side) selects LED 0.
    if (contains_inclusive(frame, pointer) && !contains_inclusive(inner, pointer)) return std::size_t{0};
    return nearest;
}

void fit_led_colors(std::vector<std::string>& colors) {
    // Example: 30 entries become 29, 27 gain two default texts, and an empty list becomes 29
    // defaults.
    if (colors.size() > LED_COUNT) colors.resize(LED_COUNT);
    while (colors.size() < LED_COUNT) colors.emplace_back(DEFAULT_LED_COLOR_TEXT);
}

std::uint8_t encode_linear_to_srgb8(float linear) {
    float v;
    // The negated test also sends NaN, not just zero and negatives, to 0.
    if (!(linear > 0.0f)) {
        v = 0.0f;
    } else if (linear <= 0.0031308f) {
        v = 3294.6f * linear;
    } else if (linear <= 1.0f) {
        // Example: 0.5 gives 269.025 x 0.7492 - 14.025 = 187.5, which rounds to 188.
        v = 269.025f * std::pow(linear, 1.0f / 2.4f) - 14.025f;
    } else {
        v = 255.0f;
    }
    // std::round rounds halves away from zero, which is upward here (v >= 0).
    return static_cast<std::uint8_t>(std::clamp(std::round(v), 0.0f, 255.0f));
}

Rgb palette_color(int k) {
    const int row = k / PALETTE_COLUMNS;
    const int column = k % PALETTE_COLUMNS;
    if (row >= 5) {
        // The cast truncates: column 1 gives 231.8, so 231; column 11 lands just above zero and
        // becomes 0.
        const float level = 255.0f - static_cast<float>(column) * 23.181818f;
        const auto byte = static_cast<std::uint8_t>(std::clamp(level, 0.0f, 255.0f));
        return Rgb{byte, byte, byte};
    }
    static constexpr float saturations[5] = {1.0f, 0.6f, 0.3f, 1.0f, 0.5f};
    static constexpr float values[5] = {1.0f, 1.0f, 1.0f, 0.6f, 0.8f};
    // Hue steps by 1/12 per column. Example k = 1: h6 = 0.5, sector 0, f = 0.5, so with s = v = 1
    // the channels are (1, 0.5, 0), encoded as linear light to (255, 188, 0).
    const float h = static_cast<float>(column) / 12.0f;
    const float s = saturations[row];
    const float v = values[row];
    const float h6 = h * 6.0f;
    // The floor of h * 6 is the HSV sector, one of 0 to 5, and f is how far the hue lies inside
    // it.
    const int sector = static_cast<int>(std::floor(h6)) % 6;
    const float f = h6 - std::floor(h6);
    const float p = v * (1.0f - s);
    const float q = v * (1.0f - f * s);
    const float t = v * (1.0f - (1.0f - f) * s);
    float r = 0, g = 0, b = 0;
    switch (sector) {
        case 0: r = v, g = t, b = p; break;
        case 1: r = q, g = v, b = p; break;
        case 2: r = p, g = v, b = t; break;
        case 3: r = p, g = q, b = v; break;
        case 4: r = t, g = p, b = v; break;
        default: r = v, g = p, b = q; break;
    }
    return Rgb{encode_linear_to_srgb8(r), encode_linear_to_srgb8(g), encode_linear_to_srgb8(b)};
}

PremultipliedColor led_shade(const Rgb& color, float factor) {
    auto linear = [](std::uint8_t c) {
        const float v = static_cast<float>(c) / 255.0f;
        return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
    };
    // Alpha takes the same factor as the channels, which keeps them premultiplied. Example: white
    // at 0.5 gives channels 188 and alpha 128, since 127.5 rounds up.
    const float alpha = 1.0f * factor;
    return PremultipliedColor{encode_linear_to_srgb8(linear(color[0]) * factor),
                              encode_linear_to_srgb8(linear(color[1]) * factor),
                              encode_linear_to_srgb8(linear(color[2]) * factor),
                              static_cast<std::uint8_t>(std::clamp(std::round(alpha * 255.0f), 0.0f, 255.0f))};
}

std::string led_color_text(const Rgb& color) {
    char buf[12];
    // Ten characters and the terminator fit the buffer. Example: (255, 148, 0) gives "#FFFF9400".
    std::snprintf(buf, sizeof buf, "#FF%02X%02X%02X", color[0], color[1], color[2]);
    return buf;
}

std::optional<std::uint8_t> parse_slot_prefix(std::string_view name) { return button_box_index(name); }

std::string strip_slot_prefix(std::string_view name) {
    if (!parse_slot_prefix(name)) return std::string(name);
    // Example: "3-Race" gives "Race". If a slot parses but the name has no "-", npos + 1 wraps to
    // 0 and the whole name is returned.
    return std::string(name.substr(name.find('-') + 1));
}

}  // namespace quarven
