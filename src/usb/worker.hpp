#pragma once
// The device worker: the only code that talks to hidapi. It runs on its own thread, takes
// commands from the channel, and publishes what it learns in the shared device state.
//
// Start it with `std::thread(device_worker_entry, std::move(receiver), state, profiles_dir)` and
// detach it; it ends when Shutdown arrives or every sender is gone.

#include <filesystem>

#include "usb/device_state.hpp"
#include "usb/timing.hpp"

namespace quarven {

// Runs until Shutdown or a closed channel (or at once, when hidapi cannot be started).
void run_device_worker(CommandReceiver receiver, SharedState state, const std::filesystem::path& profiles_dir,
                       const WorkerTiming& timing = {});

// The thread's entry point; never lets an exception out. The profiles directory is found by
// start-up (find_config_paths) before the thread starts: the worker reads nothing from the
// process environment itself, which the user interface thread may change meanwhile.
void device_worker_entry(CommandReceiver receiver, SharedState state, std::filesystem::path profiles_dir);

}  // namespace quarven
