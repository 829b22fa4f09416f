/*
 * Keeps any exception from leaving the worker thread, which would end the process: each is
 * reported as one "Device worker stopped" line, and a failure to print is swallowed too.
 */
#include <exception>
#include <string>

#include "usb/console.hpp"
#include "usb/worker.hpp"

namespace quarven {

void device_worker_entry(CommandReceiver receiver, SharedState state, std::filesystem::path profiles_dir) {
    try {
        run_device_worker(std::move(receiver), std::move(state), profiles_dir);
    } catch (const std::exception& e) {
        try {
            err_line(std::string("Device worker stopped: ") + e.what());
        } catch (...) {
        }
    } catch (...) {
        try {
            err_line("Device worker stopped: unknown error");
        } catch (...) {
        }
    }
}

}  // namespace quarven
