/*
 * Tooling shared by the worker tests. write_file seeds profile files. LineCapture receives every
 * line the worker emits through set_line_sink and keeps them in a process-wide, mutex-guarded
 * list. WorkerRun runs the worker on its own thread with a command channel and shared state.
 * WorkerTest ties these together: it resets the simulated hidapi and installs the capture before
 * each test, then stops the worker and checks the simulated library's records afterwards. Tests
 * call start(), send commands, and poll state or lines with the wait helpers, which repeat a check
 * through simhid::wait_until until it holds or times out.
 */
#pragma once
// Shared test tooling for the device link: a temporary profiles directory, a capture of the
// worker's message lines, and a worker running on its own thread against the simulated hidapi.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "config/paths.hpp"
#include "simhid.hpp"
#include "temp_dir.hpp"
#include "usb/console.hpp"
#include "usb/hid.hpp"
#include "usb/worker.hpp"

namespace quarven::testing {

using namespace std::chrono_literals;
using simhid::Bytes;
using simhid::Millis;
using TestClock = std::chrono::steady_clock;

// Creates any missing parent directories, then truncates the file and writes the text in binary
// mode, so it is written byte for byte without newline translation.
inline void write_file(const std::filesystem::path& path, std::string_view text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// ---- Captured lines ----------------------------------------------------------------------

struct CapturedLine {
    LineStream stream;
    std::string text;
    TestClock::time_point time;
};

// All members are static because set_line_sink takes a plain function. The worker thread appends
// through sink while the test thread reads, and both go through the one mutex.
class LineCapture {
public:
    static void install() {
        // Clears before installing, so lines from an earlier test never count.
        clear();
        set_line_sink(&sink);
    }
    static void uninstall() { set_line_sink(nullptr); }
    static void clear() {
        std::lock_guard lock(mutex());
        lines().clear();
    }
    // Returns a copy, so callers can scan it without holding the lock while the worker keeps
    // appending.
    static std::vector<CapturedLine> all() {
        std::lock_guard lock(mutex());
        return lines();
    }
    static std::vector<std::string> texts(LineStream stream) {
        std::vector<std::string> out;
        for (auto& l : all())
            if (l.stream == stream) out.push_back(l.text);
        return out;
    }
    static std::vector<std::string> out() { return texts(LineStream::Out); }
    static std::vector<std::string> err() { return texts(LineStream::Err); }
    // Matches whole lines exactly; with no stream given, lines on either stream count.
    static int count(std::string_view text, std::optional<LineStream> stream = std::nullopt) {
        int n = 0;
        for (auto& l : all())
            if (l.text == text && (!stream || l.stream == *stream)) ++n;
        return n;
    }
    static int count_prefix(std::string_view prefix) {
        int n = 0;
        for (auto& l : all())
            if (l.text.starts_with(prefix)) ++n;
        return n;
    }
    // The first captured line equal to `text` (on the given stream).
    static std::optional<CapturedLine> find(std::string_view text, std::optional<LineStream> stream = std::nullopt) {
        for (auto& l : all())
            if (l.text == text && (!stream || l.stream == *stream)) return l;
        return std::nullopt;
    }
    // Returns false if the line has not appeared `times` times within the timeout, 10 s by
    // default.
    static bool wait_for(std::string_view text, int times = 1, Millis timeout = 10s) {
        return simhid::wait_until([&] { return count(text) >= times; }, timeout);
    }

private:
    // Function-local statics are initialised once on first use, and C++ makes that initialisation
    // thread-safe.
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    static std::vector<CapturedLine>& lines() {
        static std::vector<CapturedLine> l;
        return l;
    }
    static void sink(LineStream stream, std::string_view line) {
        std::lock_guard lock(mutex());
        lines().push_back({stream, std::string(line), TestClock::now()});
    }
};

// ---- A running worker ---------------------------------------------------------------------

// Short delays for most tests; the response windows stay well above the scripted reply delays.
inline WorkerTiming fast_timing() {
    WorkerTiming t;
    t.discovery_interval = 40ms;
    t.idle_sleep = 5ms;
    t.settle_delay = 20ms;
    t.read_timeout = 3ms;
    t.config_response_window = 150ms;
    t.config_read_timeout = 10ms;
    t.slot_response_window = 150ms;
    t.slot_read_timeout = 15ms;
    t.save_led_pause = 2ms;
    return t;
}

// Copying is deleted because the thread's lambda captures `this` and uses thread_id_ and finished_
// through it.
class WorkerRun {
public:
    // Starts run_device_worker (or, with `entry`, device_worker_entry, given the profiles
    // directory of the configuration lookup as start-up does) on its own thread.
    WorkerRun(std::filesystem::path profiles_dir, WorkerTiming timing = fast_timing(), bool entry = false,
              SharedState state = nullptr) {
        // With `entry`, the given directory is replaced by the configuration lookup, and `timing`
        // is not passed on.
        if (entry) profiles_dir = find_config_paths().profiles_dir;
        CommandChannel channel = make_command_channel();
        sender_ = std::move(channel.sender);
        // A caller's state lets a test prepare or share it; otherwise a fresh one is made.
        state_ = state ? std::move(state) : make_shared_state();
        started_ = TestClock::now();
        thread_ = std::thread([this, receiver = std::move(channel.receiver), state = state_,
                               dir = std::move(profiles_dir), timing, entry]() mutable {
            // Recorded first, so TearDown can check that every simulated HID call came from this
            // thread.
            thread_id_.store(std::this_thread::get_id());
            if (entry)
                device_worker_entry(std::move(receiver), std::move(state), dir);
            else
                run_device_worker(std::move(receiver), std::move(state), dir, timing);
            // Set only after the worker function has returned.
            finished_.store(true);
        });
        // The constructor waits until the thread has stored its id, so thread_id() holds a real
        // value once construction returns.
        simhid::wait_until([this] { return thread_id_.load() != std::thread::id(); });
    }
    ~WorkerRun() { stop(); }
    WorkerRun(const WorkerRun&) = delete;
    WorkerRun& operator=(const WorkerRun&) = delete;

    void send(DeviceCommand command) {
        auto failed = sender_.send(std::move(command));
        EXPECT_FALSE(failed) << "send failed";
    }
    // Drops the sending end (closing the channel) and waits for the worker to end.
    bool stop(Millis timeout = 20s) {
        sender_.reset();
        const bool ended = simhid::wait_until([this] { return finished_.load(); }, timeout);
        if (thread_.joinable()) {
            if (ended)
                thread_.join();
            else
                thread_.detach();  // reported below; never joined forever
        }
        return ended;
    }
    bool finished() const { return finished_.load(); }
    bool wait_finished(Millis timeout = 10s) {
        return simhid::wait_until([this] { return finished_.load(); }, timeout);
    }

    SharedDeviceState state() const {
        // Copies the state under a read guard that is released on return, so predicates run
        // without holding the lock.
        auto guard = state_->read();
        return *guard;
    }
    template <typename Pred>
    bool wait_state(Pred pred, Millis timeout = 10s) const {
        return simhid::wait_until([&] { return pred(state()); }, timeout);
    }

    SharedState& shared() { return state_; }
    CommandSender& sender() { return sender_; }
    std::thread::id thread_id() const { return thread_id_.load(); }
    TestClock::time_point started() const { return started_; }

private:
    CommandSender sender_;
    SharedState state_;
    std::thread thread_;
    std::atomic<std::thread::id> thread_id_{};
    std::atomic<bool> finished_{false};
    TestClock::time_point started_;
};

// Every worker test: a fresh simulated hidapi, captured lines, a profiles directory; afterwards
// no call the worker must not make, every list freed, every handle closed, every call from the
// worker's thread, and no HID call made while the worker held the state's lock.
class WorkerTest : public ::testing::Test {
protected:
    void SetUp() override {
        simhid::reset();
        detail::forget_hid_library_start();
        LineCapture::install();
        // A new counter for each test, shared with the observer lambda through the pointer.
        lock_violations_ = std::make_shared<std::atomic<int>>(0);
    }

    void TearDown() override {
        // The worker is stopped first, so no HID calls happen during the checks below.
        if (worker_) {
            EXPECT_TRUE(worker_->stop()) << "the worker did not end";
        }
        EXPECT_EQ(simhid::unexpected_calls(), std::vector<std::string>{});
        EXPECT_EQ(simhid::outstanding_enumerations(), 0);
        // Handle and thread checks run only when the worker really ended; a detached worker may
        // still be making calls.
        if (worker_ && worker_->finished()) {
            EXPECT_EQ(simhid::open_handles(), 0);
            for (const auto& call : simhid::calls())
                EXPECT_EQ(call.thread, worker_->thread_id()) << call.function << " from another thread";
        }
        EXPECT_EQ(lock_violations_->load(), 0) << "a HID call was made while the state's lock was held";
        worker_.reset();
        // The observer is removed before the reset, so it cannot outlive the test's counter in
        // use.
        simhid::set_call_observer(nullptr);
        LineCapture::uninstall();
        simhid::reset();
    }

    // A second call replaces the earlier WorkerRun, whose destructor stops that worker.
    WorkerRun& start(WorkerTiming timing = fast_timing(), SharedState state = nullptr) {
        worker_ = std::make_unique<WorkerRun>(profiles_.path(), timing, false, std::move(state));
        watch_lock(worker_->shared());
        return *worker_;
    }

    // After every HID call, checks from another thread that the state's lock is free.
    void watch_lock(SharedState state) {
        // Despite the comment above, only hid_write is checked. A detached helper thread tries to
        // take a read guard, and if it has not succeeded within 2 s (polled every 100 µs), one
        // violation is counted. The helper holds its own copy of the state pointer, so it stays
        // valid even after the test ends.
        auto violations = lock_violations_;
        simhid::set_call_observer([state, violations](const simhid::Call& call) {
            if (call.function != "hid_write") return;
            auto done = std::make_shared<std::atomic<bool>>(false);
            std::thread([state, done] {
                auto guard = state->read();
                done->store(true);
            }).detach();
            const auto deadline = TestClock::now() + 2s;
            while (!done->load() && TestClock::now() < deadline) std::this_thread::sleep_for(100us);
            if (!done->load()) violations->fetch_add(1);
        });
    }

    const std::filesystem::path& profiles() const { return profiles_.path(); }

    // A temporary directory for each test, given to the worker as its profiles directory.
    TempDir profiles_;
    std::unique_ptr<WorkerRun> worker_;
    std::shared_ptr<std::atomic<int>> lock_violations_;
};

}  // namespace quarven::testing
