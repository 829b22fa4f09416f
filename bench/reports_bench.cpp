// Building the reports the pages and the worker write, and decoding what the devices send.
// The live input decoders run up to 1,000 times a second per device; each report should take
// well under a microsecond (target: 0.2 us).

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "config/records.hpp"
#include "usb/decode.hpp"
#include "usb/device/reports.hpp"

namespace {

using quarven::Report;
using Bytes = std::vector<std::uint8_t>;

// Six evenly spaced points from 0 to 100, passed as the output curve to every channel and
// handbrake builder below so they all build from the same curve.
const std::array<std::uint32_t, 6> kCurve{0, 20, 40, 60, 80, 100};

// A 64-byte buffer as a read leaves it: the first `count` bytes set, the rest 0.
Bytes read_buffer(std::initializer_list<std::uint8_t> head) {
    // The buffer starts as REPORT_LEN zeros, so each decoder gets a full-length read however short
    // the head list is.
    Bytes b(quarven::REPORT_LEN, 0);
    std::size_t i = 0;
    // Head bytes are copied in order from index 0; for example {0x02, 7} leaves b[0] = 0x02, b[1]
    // = 7 and every later byte 0.
    for (std::uint8_t v : head) b[i++] = v;
    return b;
}

void BM_BuildPedalChannelReport_Brake(benchmark::State& state) {
    for (auto _ : state) {
        // The brake run passes 60u as the final optional argument and the throttle run below
        // passes std::nullopt, so the pair times the builder with and without that value.
        Report r = quarven::build_pedal_channel_report(quarven::CHANNEL_BRAKE, 5, 5, 20, kCurve, 60u);
        // DoNotOptimize on the data pointer keeps the compiler from discarding the built report as
        // unused.
        benchmark::DoNotOptimize(r.data());
    }
}
BENCHMARK(BM_BuildPedalChannelReport_Brake);

void BM_BuildPedalChannelReport_Throttle(benchmark::State& state) {
    for (auto _ : state) {
        Report r = quarven::build_pedal_channel_report(quarven::CHANNEL_THROTTLE, 5, 5, 20, kCurve, std::nullopt);
        benchmark::DoNotOptimize(r.data());
    }
}
BENCHMARK(BM_BuildPedalChannelReport_Throttle);

void BM_BuildHandbrakeReport(benchmark::State& state) {
    for (auto _ : state) {
        // Same five leading arguments and curve as the pedal channel builds, with 12 as the final
        // argument.
        Report r = quarven::build_handbrake_report(5, 5, 20, kCurve, 12);
        benchmark::DoNotOptimize(r.data());
    }
}
BENCHMARK(BM_BuildHandbrakeReport);

// All three banks of one LED update, from 30 colours as the button box page keeps them.
void BM_BuildLedReports(benchmark::State& state) {
    std::vector<quarven::Rgb> colors;
    // The i-th colour is {i, 255 - i, 128}: i = 0 gives {0, 255, 128} and i = 29 gives {29, 226,
    // 128}.
    for (std::uint8_t i = 0; i < 30; ++i) colors.push_back({i, static_cast<std::uint8_t>(255 - i), 128});
    for (auto _ : state) {
        // One call returns every bank's report; the collection's data pointer is what stays
        // observed.
        auto reports = quarven::build_led_reports(colors);
        benchmark::DoNotOptimize(reports.data());
    }
}
BENCHMARK(BM_BuildLedReports);

void BM_BuildStoreToSlotReport(benchmark::State& state) {
    for (auto _ : state) {
        // Slot 7, the same value the slot response below carries in its second byte.
        Report r = quarven::build_store_to_slot_report(7);
        benchmark::DoNotOptimize(r.data());
    }
}
BENCHMARK(BM_BuildStoreToSlotReport);

void BM_DecodePedalsSettings(benchmark::State& state) {
    // The response is built once, outside the timed loop, so only the decoding is measured.
    const Bytes response = read_buffer({0x02, 5,  5,   20,   0,    20, 40, 60, 80, 100, 5,  20, 0,  20, 40,
                                        60,   80, 100, 0x50, 0x46, 5,  5,  20, 0,  20,  40, 60, 80, 100});
    for (auto _ : state) {
        // The whole decoded result goes to DoNotOptimize, so none of its fields can be skipped.
        auto decoded = quarven::decode_pedals_settings(response);
        benchmark::DoNotOptimize(decoded);
    }
}
BENCHMARK(BM_DecodePedalsSettings);

void BM_DecodeHandbrakeSettings(benchmark::State& state) {
    const Bytes response = read_buffer({0x02, 45, 6, 19, 0, 15, 35, 55, 80, 100, 12});
    for (auto _ : state) {
        auto decoded = quarven::decode_handbrake_settings(response);
        benchmark::DoNotOptimize(decoded);
    }
}
BENCHMARK(BM_DecodeHandbrakeSettings);

void BM_DecodeSlotResponse(benchmark::State& state) {
    const Bytes response = read_buffer({0x02, 7});
    for (auto _ : state) {
        auto decoded = quarven::decode_slot_response(response);
        benchmark::DoNotOptimize(decoded);
    }
}
BENCHMARK(BM_DecodeSlotResponse);

void BM_DecodePedalsInput(benchmark::State& state) {
    const Bytes input = read_buffer({0x01, 0x10, 0, 0x20, 0, 0x30, 0, 0x40, 0, 0x50, 0, 0x60, 0, 0, 0});
    for (auto _ : state) {
        auto decoded = quarven::decode_pedals_input(input);
        benchmark::DoNotOptimize(decoded);
    }
}
BENCHMARK(BM_DecodePedalsInput);

void BM_DecodeHandbrakeInput(benchmark::State& state) {
    const Bytes input = read_buffer({0x01, 1, 0x34, 0x12, 0x78, 0x56});
    for (auto _ : state) {
        auto decoded = quarven::decode_handbrake_input(input);
        benchmark::DoNotOptimize(decoded);
    }
}
BENCHMARK(BM_DecodeHandbrakeInput);

void BM_DecodeButtonBoxInput(benchmark::State& state) {
    const Bytes input = read_buffer({0x01, 0x01, 0x02, 0x03, 0x04});
    for (auto _ : state) {
        auto decoded = quarven::decode_button_box_input(input);
        benchmark::DoNotOptimize(decoded);
    }
}
BENCHMARK(BM_DecodeButtonBoxInput);

}  // namespace
