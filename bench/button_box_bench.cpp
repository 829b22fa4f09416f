// One frame of the button box page, headless: the profile listing, the LED picture with its 29
// shades, the colour wheel, the palette and the live-preview comparison, with a connected box
// that already shows the page's colours.

#include <benchmark/benchmark.h>
#include <imgui.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "config/profile_loading.hpp"
#include "config/profile_store.hpp"
#include "config/toml_form.hpp"
#include "headless_gui.hpp"
#include "pages/button_box/mod.hpp"
#include "usb/colors.hpp"

namespace {

void BM_ButtonBoxPageFrame(benchmark::State& bench) {
    std::string pattern = (std::filesystem::temp_directory_path() / "quarven-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        bench.SkipWithError("mkdtemp failed");
        return;
    }
    const std::filesystem::path root = pattern;
    const std::filesystem::path profiles = root / "profiles";
    {
        quarven::ButtonBoxConfig race;
        race.button_box.led_brightness = 80;
        race.button_box.colors = std::vector<std::string>(29, "#FF25A995");
        std::filesystem::create_directories(profiles / "button_box");
        quarven::save_profile(profiles, quarven::DeviceKind::ButtonBox, "3-Race",
                              quarven::button_box_config_to_toml(race).value());
    }

    quarven::testing::HeadlessGui gui;
    quarven::CommandChannel channel = quarven::make_command_channel();
    quarven::SettingsConfig settings;
    bool show_calibration = false;
    std::uint8_t calibration_device = 0;
    quarven::ButtonBoxConfig page_state = quarven::load_button_box_config(profiles, "3-Race");
    page_state.active_profile_name = "3-Race";
    page_state.selected_led = 5;
    quarven::ButtonBoxStatus status;
    status.connected = true;
    status.name = "Drovanix Button Box";
    status.profile_index = 3;
    status.pending_profile_name = "3-Race";
    status.led_colors = quarven::led_colors_from_profile(page_state.button_box.colors, 80);

    auto draw = [&] {
        ImGui::SetNextWindowPos(ImVec2(130, 0));
        ImGui::SetNextWindowSize(ImVec2(1250, 780));
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
        ImGui::Begin("central", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        quarven::button_box_page(
            page_state, status,
            quarven::ButtonBoxPageInputs{profiles, channel.sender, settings, show_calibration, calibration_device});
        ImGui::End();
        ImGui::PopStyleVar();
    };
    gui.mouse_move(ImVec2(600, 300));  // over the picture: the hover look is drawn too
    for (int i = 0; i < 3; ++i) gui.frame(draw);

    for (auto _ : bench) {
        gui.frame(draw);
        // Nothing should be queued with the box already showing the colours; drain anyway.
        while (std::holds_alternative<quarven::DeviceCommand>(channel.receiver.try_recv())) {
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}
BENCHMARK(BM_ButtonBoxPageFrame)->Unit(benchmark::kMillisecond);

}  // namespace
