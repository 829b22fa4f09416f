// The simulated hidapi as a preloadable library, for tests of the real binary:
//
//   QUARVEN_SIMHID_SCENARIO=scenario.txt QUARVEN_SIMHID_WRITE_LOG=writes.log
//     LD_PRELOAD=libsimhid_preload.so ./drovanix-quarven
//
// At load time it applies the scenario file (see README.md) and from then on appends one line
// per written report, and one per call the program must not make, to the log file. Nothing reads
// the calls back in the program, so none is kept in memory: the program may run for hours with a
// device streaming its input.

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "simhid.hpp"

namespace {

std::FILE* g_log = nullptr;  // never closed: the program may write until it exits
simhid::Clock::time_point g_loaded;

void log_call(const simhid::Call& call) {
    if (!g_log) return;
    const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(call.time - g_loaded).count();
    std::string line = std::to_string(ms) + " ";
    if (call.unexpected) {
        line += "unexpected " + call.function;
    } else if (call.function == "hid_write") {
        line += "write " + call.path + " " + std::to_string(call.result);
        char hex[4];
        for (std::uint8_t b : call.data) {
            std::snprintf(hex, sizeof hex, " %02X", b);
            line += hex;
        }
    } else {
        return;
    }
    line += '\n';
    std::fputs(line.c_str(), g_log);
    std::fflush(g_log);
}

__attribute__((constructor)) void load_scenario() {
    g_loaded = simhid::Clock::now();
    simhid::keep_call_log(false);
    if (const char* log = std::getenv("QUARVEN_SIMHID_WRITE_LOG"); log && *log) {
        // Never on a standard stream's number: a program started with one of them closed would
        // write its own lines into the log.
        const int fd = ::open(log, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        const int high = fd >= 0 && fd <= 2 ? ::fcntl(fd, F_DUPFD_CLOEXEC, 3) : fd;
        if (high != fd && fd >= 0) ::close(fd);
        g_log = high >= 0 ? ::fdopen(high, "w") : nullptr;
        if (!g_log) {
            std::fprintf(stderr, "simhid: cannot open write log %s\n", log);
            std::_Exit(97);
        }
        simhid::set_call_observer(log_call);
    }
    const char* path = std::getenv("QUARVEN_SIMHID_SCENARIO");
    if (!path || !*path) return;
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "simhid: cannot read scenario %s\n", path);
        std::_Exit(97);
    }
    std::stringstream text;
    text << in.rdbuf();
    if (const auto error = simhid::apply_scenario(text.str())) {
        std::fprintf(stderr, "simhid: scenario %s, %s\n", path, error->c_str());
        std::_Exit(97);
    }
}

}  // namespace
