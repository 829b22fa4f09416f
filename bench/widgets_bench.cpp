// One headless frame of a pedals-like page: three curve graphs side by side, alone and with the
// controls of their columns (preset thumbnails, sliders, max force row, input bars).

#include <benchmark/benchmark.h>

#include <imgui.h>

#include "config/records.hpp"
#include "headless_gui.hpp"
#include "widgets/channel_widgets.hpp"
#include "widgets/custom_slider.hpp"
#include "widgets/interactive_graph.hpp"

namespace {

using quarven::PedalChannelConfig;

// Three channel configs in clutch, brake, throttle order, matching TITLES by index.
struct Columns {
    PedalChannelConfig channels[3];
    Columns() {
        const quarven::PedalsConfig defaults = quarven::pedals_config_default();
        channels[0] = defaults.clutch;
        channels[1] = defaults.brake;
        channels[2] = defaults.throttle;
        // The brake curve falls from 75 to 30 at its third and fourth points, so one graph draws a
        // shape unlike the defaults.
        channels[1].output_curve = {0, 25, 75, 30, 60, 100};
    }
};

// Each title serves as the graph label and as the ImGui ID scope, giving the three "column"
// children distinct IDs.
constexpr const char* TITLES[3] = {"Clutch", "Brake", "Throttle"};

void page_window(const std::function<void(int, PedalChannelConfig&)>& column, Columns& columns) {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(1180, 780));
    ImGui::Begin("bench_page", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
    // For example, with 1,000 px available each column gets 306.7 px; the two 20 px gaps take 40
    // px and 40 px is left over.
    const float width = (ImGui::GetContentRegionAvail().x - 80.0f) / 3.0f;
    for (int i = 0; i < 3; ++i) {
        if (i > 0) ImGui::SameLine(0.0f, 20.0f);
        ImGui::PushID(TITLES[i]);
        ImGui::BeginChild("column", ImVec2(width, 700.0f));
        column(i, columns.channels[i]);
        ImGui::EndChild();
        ImGui::PopID();
    }
    ImGui::End();
}

void BM_ThreeCurveGraphsFrame(benchmark::State& state) {
    quarven::testing::HeadlessGui gui;
    Columns columns;
    const auto draw = [&] {
        page_window([](int i, PedalChannelConfig& c) { quarven::show_curve_graph(TITLES[i], c); }, columns);
    };
    // One untimed frame first, so window and child creation on first use falls outside the timed
    // loop.
    gui.frame(draw);
    for (auto _ : state) gui.frame(draw);
}
BENCHMARK(BM_ThreeCurveGraphsFrame)->Unit(benchmark::kMicrosecond);

void BM_ThreeChannelColumnsFrame(benchmark::State& state) {
    quarven::testing::HeadlessGui gui;
    Columns columns;
    const auto draw = [&] {
        page_window(
            [](int i, PedalChannelConfig& c) {
                // A thumbnail is highlighted when the preset equals k + 1, so presets 1 to 5 light
                // thumbnails 0 to 4 and preset 0 lights none.
                for (std::uint8_t k = 0; k < 5; ++k) {
                    ImGui::SameLine(0.0f, 4.0f);
                    quarven::curve_preset_thumbnail(k, c.output_curve_preset == k + 1u);
                }
                quarven::show_curve_graph(TITLES[i], c);
                // The max force row is drawn only for channels whose max_force holds a value.
                if (c.max_force) {
                    // The editors and sliders change local float copies, never the config, so
                    // every timed frame draws the same values.
                    float force = static_cast<float>(*c.max_force);
                    quarven::max_force_editor(force);
                }
                float level = static_cast<float>(c.filter_level);
                quarven::custom_slider(level, {0.0f, 25.0f}, "Accuracy Levels", "");
                float dz = static_cast<float>(c.bottom_dz);
                quarven::custom_slider(dz, {0.0f, 50.0f}, "Bottom Deadzone", "%");
                // Fixed levels, so the bar looks the same in every frame.
                quarven::input_level_bar(0.42f, 0.2f);
            },
            columns);
    };
    gui.frame(draw);
    for (auto _ : state) gui.frame(draw);
}
BENCHMARK(BM_ThreeChannelColumnsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
