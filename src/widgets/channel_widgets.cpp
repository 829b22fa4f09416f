#include "widgets/channel_widgets.hpp"

#include "app/theme.hpp"
#include "config/builtin.hpp"

namespace quarven {

// ---- Curve preset thumbnail ---------------------------------------------------------------

ThumbnailColors thumbnail_colors(bool selected, bool hovered, bool dark) {
    const ThemeColors colors = theme_colors(dark);
    if (selected) {
        // The accent at 20 % opacity (premultiplied, in linear light: 12, 80, 69, 51), as it
        // shows over the channel column's fill.
        const ImU32 accent_20 = IM_COL32(12, 80, 69, 51);
        return ThumbnailColors{premultiplied_over(accent_20, colors.background), colors.accent, colors.accent};
    }
    return ThumbnailColors{hovered ? colors.border : colors.background, colors.outline, colors.weak_text};
}

std::vector<ImVec2> thumbnail_points(std::uint8_t preset, const ImRect& square) {
    const std::vector<std::uint32_t> values = curve_preset_points(preset);
    const ImRect inner(square.Min.x + 6.0f, square.Min.y + 6.0f, square.Max.x - 6.0f, square.Max.y - 6.0f);
    std::vector<ImVec2> points;
    points.reserve(values.size());
    const float last = values.size() > 1 ? static_cast<float>(values.size() - 1) : 1.0f;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const float x = inner.Min.x + (static_cast<float>(i) / last) * inner.GetWidth();
        const float y = inner.Min.y + (1.0f - static_cast<float>(values[i]) / 100.0f) * inner.GetHeight();
        points.emplace_back(x, y);
    }
    return points;
}

Interaction curve_preset_thumbnail(std::uint8_t preset, bool selected) {
    ImGui::PushID(static_cast<int>(preset));
    const ImGuiID id = ImGui::GetID("curve_preset");
    ImGui::PopID();
    const Interaction in = interact(id, ImVec2(THUMBNAIL_SIZE, THUMBNAIL_SIZE), Sense::Click);
    if (!in.visible) return in;

    const ThumbnailColors c = thumbnail_colors(selected, in.hovered, visuals_dark());
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->AddRectFilled(in.rect.Min, in.rect.Max, faded(c.fill), 4.0f);
    draw->AddRect(in.rect.Min, in.rect.Max, faded(c.outline), 4.0f, 0, 1.0f);  // a 1 px stroke lies inside
    const std::vector<ImVec2> points = thumbnail_points(preset, in.rect);
    draw->AddPolyline(points.data(), static_cast<int>(points.size()), faded(c.curve), ImDrawFlags_None, 2.0f);
    return in;
}

}  // namespace quarven
