// One headless frame of the pedals page and of the handbrake page (ImGui's NewFrame, the
// central panel with the page, Render), with a connected device, a device snapshot, automatic
// apply pending and a profiles directory holding a few profiles; the pedals page frame again with
// 0, 1,000 and 10,000 stored pedal profiles (target: at most 0.5 ms with 10,000, about what it
// costs with none). Also the listing of the profiles directory on its own.

#include <benchmark/benchmark.h>
#include <imgui.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "config/profile_loading.hpp"
#include "config/profile_store.hpp"
#include "config/toml_form.hpp"
#include "headless_gui.hpp"
#include "pages/handbrake.hpp"
#include "pages/pedals.hpp"
#include "pages/stored_profiles.hpp"

namespace {

using namespace quarven;

class BenchDir {
public:
    // `stored` pedal and handbrake profiles, saved through the store.
    explicit BenchDir(int stored = 6) {
        std::string pattern = (std::filesystem::temp_directory_path() / "quarven-pages-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
        for (int i = 0; i < stored; ++i) {
            const std::string name = "Profile " + std::to_string(i);
            PedalsConfig pedals = pedals_config_default();
            pedals.active_profile_name = name;
            (void)save_profile(profiles(), DeviceKind::Pedals, name, pedals_config_to_toml(pedals).value());
            HandBrakeConfig handbrake = handbrake_config_default();
            handbrake.active_profile_name = name;
            (void)save_profile(profiles(), DeviceKind::Handbrake, name, handbrake_config_to_toml(handbrake).value());
        }
    }
    ~BenchDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    std::filesystem::path profiles() const { return path_ / "profiles"; }

    // `count` more pedal profiles, written directly (saving 10,000 through the store would flush
    // each to disk). Then waits until the folder has settled: right after a change the pages list
    // the folder in every frame for a moment (see pages/stored_profiles.hpp), as they would in use
    // only just after a profile was saved or deleted.
    void add_pedal_profiles(int count) {
        const std::filesystem::path dir = profiles() / "pedals";
        std::filesystem::create_directories(dir);
        PedalsConfig pedals = pedals_config_default();
        const std::string text = pedals_config_to_toml(pedals).value();
        for (int i = 0; i < count; ++i) {
            std::ofstream(dir / ("Stored " + std::to_string(i) + ".toml")) << text;
        }
        const auto now =
            std::chrono::duration_cast<StoredProfiles::Time>(std::chrono::system_clock::now().time_since_epoch());
        if (const auto settled = StoredProfiles::settled_from(dir, now)) {
            std::this_thread::sleep_until(std::chrono::system_clock::time_point(
                std::chrono::duration_cast<std::chrono::system_clock::duration>(*settled)));
        }
    }

private:
    std::filesystem::path path_;
};

// The central panel as the frame update opens it.
template <typename Page>
void central_panel(Page&& page) {
    ImGui::SetNextWindowPos(ImVec2(130, 0));
    ImGui::SetNextWindowSize(ImVec2(1250, 780));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::Begin("##central_panel", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoScrollbar);
    ImGui::PopStyleVar();
    page();
    ImGui::End();
}

struct PageFixture {
    BenchDir dir;
    quarven::testing::HeadlessGui gui{Theme::Dark};
    CommandChannel channel = make_command_channel();
    SharedState shared = make_shared_state();
    SettingsConfig settings;
    bool show_calibration = false;
    std::uint8_t calibration_device = 0;

    explicit PageFixture(int profiles = 6) : dir(profiles) {
        settings.auto_apply = true;
        settings.auto_apply_interval = 1000000;
        auto state = shared->write();
        state->pedals_status.connected = true;
        state->pedals_status.name = "Drovanix Pedals";
        state->pedals_status.live_levels = {30000, 12000, 0, 31000, 15000, 0};
        state->handbrake_status.connected = true;
        state->handbrake_status.name = "Drovanix Handbrake";
        state->handbrake_status.live_levels = {20000, 22000};
    }
    void drain() {
        while (std::holds_alternative<DeviceCommand>(channel.receiver.try_recv())) {
        }
    }
    // Times one frame of the central panel drawn by `page`, after three to settle.
    template <typename Page>
    void time_frames(benchmark::State& state, Page&& page) {
        auto draw = [&] { central_panel(page); };
        for (int i = 0; i < 3; ++i) gui.frame(draw);
        for (auto _ : state) {
            gui.frame(draw);
            drain();
        }
    }
};

void BM_PedalsPageFrame(benchmark::State& state) {
    PageFixture f;
    PedalsConfig config = load_pedals_config(f.dir.profiles(), DEFAULT_PROFILE_NAME);
    take_snapshot(config);
    config.throttle.filter_level = 10;  // an unapplied change: countdown shown
    f.time_frames(state, [&] {
        pedals_page(config, f.shared, f.settings, f.dir.profiles(), f.channel.sender, f.show_calibration,
                    f.calibration_device);
    });
}
BENCHMARK(BM_PedalsPageFrame)->Unit(benchmark::kMicrosecond);

// The pedals page frame with state.range(0) stored pedal profiles, the drop-down closed.
void BM_PedalsPageFrameStoredProfiles(benchmark::State& state) {
    PageFixture f(0);
    f.dir.add_pedal_profiles(static_cast<int>(state.range(0)));
    PedalsConfig config = load_pedals_config(f.dir.profiles(), DEFAULT_PROFILE_NAME);
    take_snapshot(config);
    config.throttle.filter_level = 10;
    f.time_frames(state, [&] {
        pedals_page(config, f.shared, f.settings, f.dir.profiles(), f.channel.sender, f.show_calibration,
                    f.calibration_device);
    });
}
BENCHMARK(BM_PedalsPageFrameStoredProfiles)->Arg(0)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_HandbrakePageFrame(benchmark::State& state) {
    PageFixture f;
    HandBrakeConfig config;
    config.handbrake = load_handbrake_config(f.dir.profiles(), DEFAULT_PROFILE_NAME).handbrake;
    take_snapshot(config);
    config.handbrake.button_trigger = 30;
    f.time_frames(state, [&] {
        handbrake_page(config, f.shared, f.settings, f.dir.profiles(), f.channel.sender, f.show_calibration,
                       f.calibration_device);
    });
}
BENCHMARK(BM_HandbrakePageFrame)->Unit(benchmark::kMicrosecond);

// The part of a page frame spent listing the profiles directory (six profiles).
void BM_ListPedalProfiles(benchmark::State& state) {
    BenchDir dir;
    for (auto _ : state) benchmark::DoNotOptimize(list_profiles(dir.profiles(), DeviceKind::Pedals));
}
BENCHMARK(BM_ListPedalProfiles)->Unit(benchmark::kMicrosecond);

}  // namespace
