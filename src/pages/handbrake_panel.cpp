#include "pages/handbrake_panel.hpp"

#include <imgui.h>

#include "app/theme.hpp"
#include "pages/pedals_panels.hpp"
#include "widgets/interactive_graph.hpp"

namespace quarven {

void handbrake_panel_header(std::string_view title, ImU32 title_color, HandBrakeChannelConfig& channel) {
    pedal_panel_header(title, title_color, channel);
}

void handbrake_panel(const HandbrakeStatus& status, HandBrakeChannelConfig& channel) {
    const ImGuiStyle& style = ImGui::GetStyle();
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0.0f, style.ItemSpacing.y));
    const float width = channel_column_width(ImGui::GetContentRegionAvail().x);
    const ImVec2 row = ImGui::GetCursorScreenPos();
    const ChannelColors colors = channel_colors(visuals_dark());

    ImGui::SetCursorScreenPos(ImVec2(row.x + COLUMN_GAP, row.y));
    channel_column("Handbrake", width, [&] {
        handbrake_panel_header("Handbrake", colors.title, channel);
        add_vertical_space(10.0f);
        show_curve_graph("Handbrake", channel);
        add_vertical_space(20.0f);
        add_vertical_space(10.0f);
        add_vertical_space(10.0f);
        add_vertical_space(10.0f);
        add_vertical_space(10.0f);
        (void)status;
        add_vertical_space(10.0f);
    });
    ImGui::PopStyleVar();
}

}  // namespace quarven
