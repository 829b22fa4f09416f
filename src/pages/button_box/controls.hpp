#pragma once
// The button box LED editor: the picture of the box with its 29 LEDs in their colours (a click
// selects one), and beside it a panel with the selection status, the colour picker with its
// "Set All LEDs" check box, the palette and the "LED Brightness" slider. The editor changes only
// the record it is given; the page sends, applies and saves.

#include <imgui.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "config/records.hpp"

namespace quarven {

// Size of the picture of the box (the 420 x 599 pictures are stretched to it).
inline constexpr float LED_PICTURE_WIDTH = 400.0f;
inline constexpr float LED_PICTURE_HEIGHT = 570.370361f;
// The panel beside the picture: its content area, inner margin and the space between the two.
inline constexpr float LED_PANEL_MARGIN = 12.0f;
inline constexpr float LED_PANEL_GAP = 20.0f;
// Outer size of the whole editor row.
inline constexpr float LED_EDITOR_WIDTH = LED_PICTURE_WIDTH + LED_PANEL_GAP + LED_PICTURE_WIDTH + 2 * LED_PANEL_MARGIN;
inline constexpr float LED_EDITOR_HEIGHT = LED_PICTURE_HEIGHT + 2 * LED_PANEL_MARGIN;
inline constexpr float LED_PALETTE_CELL = 25.0f;

// Draws the editor at the cursor for one frame and applies the user's edits to the state.
void button_box_led_editor(ButtonBoxConfig& state);

// One row of width `width`: the title at the left, the selection status at the right.
void button_box_header(std::string_view title, ImU32 title_color, const ButtonBoxConfig& state, float width);

// The status labels, drawn at the cursor in a row of the given height (centred vertically).
void all_leds_label(float row_height);
void no_led_selected_label(float row_height);
// "Setting LED #" with the 1-based number, then the colour swatch of LED i as the rightmost item
// (no swatch when i is not below the list's length).
void selected_led_label(const std::vector<std::string>& colors, std::size_t i, float row_height);

// The 72 palette cells; a click sets the picker colour.
void led_color_palette(Rgb& picker_color, float cell_size);

}  // namespace quarven
