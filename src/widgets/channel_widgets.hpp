#pragma once
// The small widgets of the channel panels: the curve preset thumbnail of a channel's header.

#include <imgui.h>

#include <cstdint>
#include <vector>

#include "widgets/widget_support.hpp"

namespace quarven {

// ---- Curve preset thumbnail ---------------------------------------------------------------

inline constexpr float THUMBNAIL_SIZE = 30.0f;

// A 30 x 30 px square previewing curve preset `preset` (0 to 4); `selected` when the channel's
// preset number is preset + 1. The caller tests the result for a click.
Interaction curve_preset_thumbnail(std::uint8_t preset, bool selected);

// The preset's curve inside the square: the square shrunk by 6 px, value 100 at the top.
std::vector<ImVec2> thumbnail_points(std::uint8_t preset, const ImRect& square);

// Fill, outline and curve colours of a thumbnail.
struct ThumbnailColors {
    ImU32 fill;
    ImU32 outline;
    ImU32 curve;
};
ThumbnailColors thumbnail_colors(bool selected, bool hovered, bool dark);

}  // namespace quarven
