// The device worker's own processor time per second of wall time, with the product's timing,
// on the simulated hidapi: (a) with no device present, (b) with one pedal set streaming 64-byte
// input reports at 1 kHz. Only the worker's thread is measured (its CPU-time clock), over a
// fixed two-second window in the steady state that holds exactly one device search. The
// simulated hidapi does its work inside the worker's calls, much as the real library does its
// poll and read there. Target: under 2 % of one core in both cases.
//
// Reading 1,000 reports a second means 1,000 wake-ups a second, whose cost depends on the machine
// and its load far more than on the worker. So (b) also measures, over the same window, a bare
// thread that only wakes 1,000 times a second: "wake_floor_pct". "above_floor_pct" is what the
// worker costs beyond that floor.

#include <benchmark/benchmark.h>
#include <hidapi/hidapi.h>
#include <pthread.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include "simhid.hpp"
#include "usb/console.hpp"
#include "usb/device/reports.hpp"
#include "usb/device_state.hpp"
#include "usb/timing.hpp"
#include "usb/worker.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kWindow = 2s;
const std::string kPedalsPath = "/dev/hidraw-bench-pedals";

void discard_line(quarven::LineStream, std::string_view) {}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

Clock::duration thread_cpu_time(clockid_t clock) {
    timespec ts{};
    ::clock_gettime(clock, &ts);
    return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

// run_device_worker on a thread of its own with the product's timing and an empty profiles
// directory; ended by closing the channel.
class RunningWorker {
public:
    RunningWorker() {
        std::string pattern = (fs::temp_directory_path() / "quarven-bench-worker-XXXXXX").native();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        profiles_ = pattern;
        quarven::CommandChannel channel = quarven::make_command_channel();
        sender_ = std::move(channel.sender);
        state_ = quarven::make_shared_state();
        started_ = Clock::now();
        thread_ = std::thread([receiver = std::move(channel.receiver), state = state_, dir = profiles_]() mutable {
            quarven::run_device_worker(std::move(receiver), std::move(state), dir, quarven::WorkerTiming{});
        });
        if (::pthread_getcpuclockid(thread_.native_handle(), &cpu_clock_) != 0)
            throw std::runtime_error("no CPU-time clock for the worker thread");
    }
    ~RunningWorker() {
        sender_.reset();  // the worker ends at its next pass
        thread_.join();
        std::error_code ignored;
        fs::remove_all(profiles_, ignored);
    }
    RunningWorker(const RunningWorker&) = delete;
    RunningWorker& operator=(const RunningWorker&) = delete;

    // Processor time the worker thread has used so far.
    Clock::duration cpu_time() const { return thread_cpu_time(cpu_clock_); }
    quarven::SharedDeviceState state() const { return *state_->read(); }
    Clock::time_point started() const { return started_; }

private:
    fs::path profiles_;
    quarven::CommandSender sender_;
    quarven::SharedState state_;
    std::thread thread_;
    clockid_t cpu_clock_{};
    Clock::time_point started_;
};

// A thread that does nothing but sleep until the next millisecond and wake, 1,000 times a
// second, as any reader of a 1 kHz device must. Run beside the worker, its processor time is the
// floor that the machine's wake-ups cost at the time (it varies with the host's load).
class WakeFloor {
public:
    WakeFloor()
        : thread_([this] {
              std::mutex mutex;
              std::condition_variable never_notified;
              std::unique_lock lock(mutex);
              auto next = Clock::now();
              while (!stop_.load()) {
                  next += 1ms;
                  while (Clock::now() < next) never_notified.wait_until(lock, next);
              }
          }) {
        ::pthread_getcpuclockid(thread_.native_handle(), &cpu_clock_);
    }
    ~WakeFloor() {
        stop_.store(true);
        thread_.join();
    }
    WakeFloor(const WakeFloor&) = delete;
    WakeFloor& operator=(const WakeFloor&) = delete;
    Clock::duration cpu_time() const { return thread_cpu_time(cpu_clock_); }

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
    clockid_t cpu_clock_{};
};

struct Window {
    Clock::time_point begin, end;
    Clock::duration cpu{};
    std::optional<Clock::duration> floor_cpu;
};

// Worker CPU time (and the floor's, when given) over one window starting at `begin`.
Window measure(const RunningWorker& worker, Clock::time_point begin, const WakeFloor* floor = nullptr) {
    std::this_thread::sleep_until(begin);
    Window w;
    const auto cpu_before = worker.cpu_time();
    const auto floor_before = floor ? floor->cpu_time() : Clock::duration{};
    w.begin = Clock::now();
    std::this_thread::sleep_until(w.begin + kWindow);
    const auto cpu_after = worker.cpu_time();
    if (floor) w.floor_cpu = floor->cpu_time() - floor_before;
    w.end = Clock::now();
    w.cpu = cpu_after - cpu_before;
    return w;
}

// Counts logged calls to `function` that started inside the window and whose result passes.
template <typename Pred>
int calls_in(const Window& w, const std::string& function, Pred pred) {
    int n = 0;
    for (const simhid::Call& c : simhid::calls_to(function))
        if (c.time >= w.begin && c.time < w.end && pred(c)) ++n;
    return n;
}

void report(benchmark::State& state, const Window& w) {
    const double wall = seconds(w.end - w.begin);
    state.SetIterationTime(wall);
    state.counters["cpu_pct_of_core"] = 100.0 * seconds(w.cpu) / wall;
    if (w.floor_cpu) {
        state.counters["wake_floor_pct"] = 100.0 * seconds(*w.floor_cpu) / wall;
        state.counters["above_floor_pct"] = 100.0 * seconds(w.cpu - *w.floor_cpu) / wall;
    }
    state.counters["searches"] = calls_in(w, "hid_enumerate", [](const simhid::Call&) { return true; });
    if (!simhid::unexpected_calls().empty()) state.SkipWithError("an unexpected hidapi call");
}

// (a) No device: a pass every 250 ms, a search every 2 s. The window starts 0.3 s after the
// worker so that it holds the first search (at 2 s, or at the pass after it).
void BM_WorkerCpu_NoDevice(benchmark::State& state) {
    simhid::reset();
    quarven::set_line_sink(&discard_line);
    for (auto _ : state) {
        Window w;
        {
            RunningWorker worker;
            w = measure(worker, worker.started() + 300ms);
        }
        report(state, w);
    }
    quarven::set_line_sink(nullptr);
    simhid::reset();
}
BENCHMARK(BM_WorkerCpu_NoDevice)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// A 64-byte live report with the six pedal values.
simhid::Bytes pedals_input_report() {
    simhid::Bytes b(quarven::REPORT_LEN, 0);
    b[0] = 0x01;
    for (std::size_t i = 0; i < 6; ++i) b[1 + 2 * i] = static_cast<std::uint8_t>(0x10 * (i + 1));
    return b;
}

simhid::Bytes settings_response() {
    simhid::Bytes b(quarven::REPORT_LEN, 0);
    const std::uint8_t head[] = {0x02, 5,  5,   20,   0,    20, 40, 60, 80, 100, 5,  20, 0,  20, 40,
                                 60,   80, 100, 0x50, 0x46, 5,  5,  20, 0,  20,  40, 60, 80, 100};
    std::copy(std::begin(head), std::end(head), b.begin());
    return b;
}

// (b) One pedal set streaming at 1 kHz. The worker finds it at its first search (2 s), settles
// 500 ms and reads its settings; the window starts 0.2 s after the connection is published, so
// it holds the next search, 2 s after the connection.
void BM_WorkerCpu_PedalsStreaming1kHz(benchmark::State& state) {
    simhid::reset();
    quarven::set_line_sink(&discard_line);
    simhid::add_device({kPedalsPath, 0x5487, 0x5401, L"Bench Pedals"});
    simhid::respond_to(kPedalsPath, {quarven::HOST_REPORT_ID, quarven::CMD_READ_CONFIG}, settings_response(), 20ms);
    simhid::stream_input_fixed_rate(kPedalsPath, pedals_input_report(), 1ms);
    for (auto _ : state) {
        Window w;
        {
            RunningWorker worker;
            const bool connected = simhid::wait_until(
                [&] {
                    const auto s = worker.state();
                    return s.pedals_status.connected && s.pedals_status.live_levels[0] == 0x10;
                },
                10s);
            if (!connected) {
                state.SkipWithError("the pedal set did not connect");
                break;
            }
            const WakeFloor floor;
            w = measure(worker, Clock::now() + 200ms, &floor);
        }
        report(state, w);
        const int fresh = calls_in(w, "hid_read_timeout", [](const simhid::Call& c) {
            return c.result >= static_cast<long>(quarven::REPORT_LEN);
        });
        state.counters["reports_per_s"] = fresh / seconds(w.end - w.begin);
    }
    quarven::set_line_sink(nullptr);
    simhid::reset();
}
BENCHMARK(BM_WorkerCpu_PedalsStreaming1kHz)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
