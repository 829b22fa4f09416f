// Reading and writing a pedals profile: what profile matching does once per stored profile when
// a device connects, and what Save does once.

#include <benchmark/benchmark.h>

#include <string>

#include "config/builtin.hpp"
#include "config/toml_form.hpp"

namespace {

void BM_ParsePedalsProfile(benchmark::State& state) {
    const std::string text = quarven::pedals_config_to_toml(quarven::pedals_config_default()).value();
    for (auto _ : state) {
        auto parsed = quarven::parse_pedals_config(text);
        benchmark::DoNotOptimize(parsed);
    }
}
BENCHMARK(BM_ParsePedalsProfile);

void BM_WritePedalsProfile(benchmark::State& state) {
    const quarven::PedalsConfig config = quarven::pedals_config_default();
    for (auto _ : state) {
        auto text = quarven::pedals_config_to_toml(config);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_WritePedalsProfile);

void BM_ParseButtonBoxProfile(benchmark::State& state) {
    for (auto _ : state) {
        auto parsed = quarven::parse_button_box_config(quarven::DEFAULT_BUTTON_BOX_PROFILE);
        benchmark::DoNotOptimize(parsed);
    }
}
BENCHMARK(BM_ParseButtonBoxProfile);

}  // namespace
