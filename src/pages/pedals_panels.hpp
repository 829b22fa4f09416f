#pragma once
// The body of the pedals page: three framed columns ("Clutch", "Brake", "Throttle"), each with
// its title and curve preset thumbnails, the curve graph, the channel's controls and the live
// input bar. Every frame it draws the records it is given and writes the user's edits straight
// into them; it keeps nothing of its own. The column frame, the header and the number
// conversion are shared with the handbrake page body.

#include <imgui.h>
#include <imgui_internal.h>

#include <cstdint>
#include <functional>
#include <string_view>

#include "config/records.hpp"
#include "usb/device_state.hpp"

namespace quarven {

// Layout of the columns (logical px).
inline constexpr float COLUMN_GAP = 20.0f;         // space before each column
inline constexpr float ROW_WIDTH_RESERVE = 80.0f;  // taken off the row before dividing it by three
inline constexpr float COLUMN_MARGIN = 12.0f;      // inner margin on every side
inline constexpr float COLUMN_ROUNDING = 8.0f;
inline constexpr float COLUMN_OUTLINE_WIDTH = 1.0f;
inline constexpr float CHANNEL_TITLE_SIZE = 20.0f;
inline constexpr float CURVE_GRAPH_HEIGHT = 200.0f;
inline constexpr float DEADZONE_HEADER_HEIGHT = 20.0f;
inline constexpr float DEADZONE_DRAG_HEIGHT = 16.0f;
inline constexpr float DEADZONE_TEXT_SIZE = 14.0f;
inline constexpr float DEADZONE_LOWER_LIMIT = 45.0f;  // the lower handle goes no higher
inline constexpr float DEADZONE_UPPER_LIMIT = 55.0f;  // the upper handle goes no lower

// The column colours for the visuals in force.
struct ChannelColors {
    ImU32 column_fill;
    ImU32 column_outline;
    ImU32 title;
    ImU32 deadzone_label;
    ImU32 deadzone_track;
    ImU32 accent;  // dead-zone figures, span and handle fill
    ImU32 handle_outline;
};
ChannelColors channel_colors(bool dark);

// The toolkit's default separator: 6 px high, a 1 px line across the window in its middle.
void page_separator();

// The width of one column on a row of the given width: (width − 80) / 3.
float channel_column_width(float row_width);

// The framed column of width `width` at the cursor: fill, outline, corner radius and inner
// margin of the table above, a content area of width − 24 px, and a minimum height that lets
// the page's profile table below it end at the window's bottom edge. `contents` draws into it.
void channel_column(std::string_view title, float width, const std::function<void()>& contents);

// Edits an unsigned field through a float copy. The field is stored back (by the saturating
// conversion) only when the control changed the float, so a value outside a control's range,
// or one a float cannot hold exactly, stays as it is until the user moves that control.
void edit_as_float(std::uint32_t& field, const std::function<void(float&)>& control);

// The header row of a column: the title, and the five curve preset thumbnails at the right end
// (presets 1 to 5 from left to right). A click on thumbnail i selects preset i + 1 and starts
// the graph's glide to it. Works on both channel records.
void pedal_panel_header(std::string_view title, ImU32 title_color, PedalChannelConfig& channel);
void pedal_panel_header(std::string_view title, ImU32 title_color, HandBrakeChannelConfig& channel);

// The row of the three columns, Clutch, Brake, Throttle from left to right.
void pedal_channel_panels(const PedalsStatus& status, PedalChannelConfig& throttle, PedalChannelConfig& brake,
                          PedalChannelConfig& clutch);

// A column's contents below its header; `title` selects the controls and the live readings.
void pedal_channel_panel(std::string_view title, PedalChannelConfig& channel, const PedalsStatus& status);

// The two-handle dead-zone control over `range_min` to `range_max`: the left figure is `lower`,
// the right one 100 − `upper`. A drag moves the handle nearer to the pointer (the lower one on
// a tie) to the pointer's whole value, the lower handle to at most 45, the upper to at least 55.
void deadzone_range_slider(std::string_view label, float& lower, float& upper, float range_min, float range_max,
                           const ChannelColors& colors);

// Where a control of a column was last drawn (the area that takes drags), or an empty
// rectangle: `column` is the column's title, `control` the control's label. For tests and
// screenshots that drive the page.
ImRect last_control_area(std::string_view column, std::string_view control);
void record_control_area(std::string_view column, std::string_view control, const ImRect& area);
// The drag area of the slider drawn last: the bottom 16 px of the last item.
ImRect last_slider_area();

// One frame of a dead-zone drag with the pointer at x on a track from left to right: the handle
// nearer to the pointer (measured where it would stand without the range's limits; the lower
// one on a tie) takes the pointer's value, the lower one at most 45, the upper one at least 55.
void deadzone_drag_step(float& lower, float& upper, float pointer_x, float left, float right, float range_min,
                        float range_max);

// The value a dead-zone drag at screen x gives on a track from left to right: mapped onto the
// range, limited to it, rounded half away from zero.
float deadzone_value_at(float x, float left, float right, float range_min, float range_max);

}  // namespace quarven
