// One headless frame of the application's full update (intake, side menu, visuals, the page,
// and the calibration dialog when open), per page. Target: at most 0.5 ms per frame.
// Also the rasterising of the fonts that start-up does while the window system starts.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/configurator_app.hpp"
#include "app/fonts.hpp"
#include "app/frame.hpp"
#include "headless_gui.hpp"

namespace {

using namespace quarven;

// A private configuration home, so the benchmark reads and writes nothing of the user's.
struct BenchHome {
    BenchHome() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quarven-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) path = pattern;
        ::setenv("XDG_CONFIG_HOME", path.c_str(), 1);
    }
    ~BenchHome() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path path;
};

void run_frames(benchmark::State& bench, Page page, bool calibration) {
    BenchHome home;
    testing::HeadlessGui gui;
    gui.apply_theme = false;
    CommandChannel channel = make_command_channel();
    ConfiguratorApp app = create_configurator_app(gui.context(), channel.sender, make_shared_state());
    app.current_page = page;
    app.show_calibration = calibration;
    gui.mouse_move(ImVec2(700, 400));
    const auto draw = [&] {
        Frame frame;
        app.update(gui.context(), frame);
    };
    for (int i = 0; i < 5; ++i) gui.frame(draw);  // pictures decoded, dialog measured
    for (auto _ : bench) {
        gui.frame(draw);
        while (std::holds_alternative<DeviceCommand>(channel.receiver.try_recv())) {
        }
    }
}

void BM_ShellFrame(benchmark::State& bench) {
    run_frames(bench, static_cast<Page>(bench.range(0)), false);
    bench.SetLabel(SIDE_MENU_ENTRIES[static_cast<std::size_t>(bench.range(0))].label);
}
BENCHMARK(BM_ShellFrame)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

void BM_ShellFrameWithCalibrationDialog(benchmark::State& bench) { run_frames(bench, Page::Pedals, true); }
BENCHMARK(BM_ShellFrameWithCalibrationDialog)->Unit(benchmark::kMicrosecond);

// Every font at every size into a new atlas, rasterised; the counter is the atlas texture's
// size in pixels (the memory it takes as RGBA is four times that).
void BM_FontAtlasBuild(benchmark::State& bench) {
    int width = 0, height = 0;
    for (auto _ : bench) {
        ImFontAtlas atlas;
        build_font_atlas(atlas);
        width = atlas.TexWidth;
        height = atlas.TexHeight;
    }
    bench.counters["texture_px"] = static_cast<double>(width) * height;
}
BENCHMARK(BM_FontAtlasBuild)->Unit(benchmark::kMillisecond);

}  // namespace
