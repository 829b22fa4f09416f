#pragma once
// The program's own horizontal slider for whole-number settings: a header row with the
// setting's name and its value, and under it a thin track with an accent fill and a round knob.

#include <imgui.h>

#include <optional>
#include <string>
#include <string_view>

#include "widgets/widget_support.hpp"

namespace quarven {

struct SliderRange {
    float min = 0.0f;
    float max = 1.0f;  // greater than min
};

inline constexpr float SLIDER_TEXT_SIZE = 14.0f;
inline constexpr float SLIDER_DRAG_HEIGHT = 16.0f;
inline constexpr float SLIDER_TRACK_HEIGHT = 6.0f;
inline constexpr float SLIDER_KNOB_RADIUS = 8.0f;
inline constexpr float SLIDER_KNOB_RING_WIDTH = 2.0f;
// How far the knob reaches from its centre, ring included.
inline constexpr float SLIDER_KNOB_REACH = SLIDER_KNOB_RADIUS + SLIDER_KNOB_RING_WIDTH * 0.5f;

// The room a knob of this size needs where it is centred on an end of a drag area
// `drag_height` px high (the slider's knob, the dead-zone range's handles): while alive, the
// window's clip rectangle is widened so that the knob is drawn whole, and `press_margin()`
// widens the area that takes presses (for interact) to wherever the knob is drawn.
class KnobRoom {
public:
    explicit KnobRoom(float drag_height);
    ImVec2 press_margin() const { return press_margin_; }

private:
    SideClipMargin clip_;
    ImVec2 press_margin_;
};

// Edits `value` in place. Dragging (with any pointer button) sets the whole number under the
// pointer, limited to the range. A value from the record outside the range is kept until the
// slider is dragged: the header shows it as it is, while the fill and the knob stop at the
// track's nearer end, where the knob can be grabbed. The knob is drawn whole and takes presses
// wherever it is drawn, also when centred on an end of the drag area. `label` also gives the
// slider its identity within the current ID scope. Without `knob_color` the knob is accent with
// the theme's ring colour; with one, fill and ring both take it.
void custom_slider(float& value, SliderRange range, std::string_view label, std::string_view suffix,
                   std::optional<ImU32> knob_color = std::nullopt);

// The header row: the label at the left, the value text right-aligned at the right end.
void slider_header(std::string_view label, std::string_view suffix, float value, ImU32 label_color, ImU32 value_color);

// The value as shown: truncated toward zero to a signed 32-bit whole number (saturating, NaN
// shows 0), followed directly by the suffix ("20%").
std::string slider_value_text(float value, std::string_view suffix);

// The whole number a pointer at x sets, for a drag area spanning left to right.
float slider_value_from_x(float x, float left, float right, SliderRange range);

// Where the fill ends and the knob stands, as a fraction of the track's width: the value's place
// in the range, limited to 0 .. 1 (NaN gives 0).
float slider_knob_fraction(float value, SliderRange range);

}  // namespace quarven
