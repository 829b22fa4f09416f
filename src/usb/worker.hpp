#pragma once
// The device worker: the only code that talks to hidapi. It runs on its own thread, takes
// commands from the channel, and publishes what it learns in the shared device state.

#include <chrono>
#include <filesystem>

#include "usb/device_state.hpp"

namespace quarven {

// The worker's delays; tests shrink them.
struct WorkerTiming {
    std::chrono::milliseconds discovery_interval{2000};
    std::chrono::milliseconds idle_sleep{250};
    std::chrono::milliseconds settle_delay{500};
    std::chrono::milliseconds read_timeout{10};
};

// Runs until Shutdown or a closed channel.
void run_device_worker(CommandReceiver receiver, SharedState state, const std::filesystem::path& profiles_dir,
                       const WorkerTiming& timing = {});

// The thread's entry point: finds the profiles directory itself and never lets an exception out.
void device_worker_entry(CommandReceiver receiver, SharedState state);

}  // namespace quarven
