#include "usb/console.hpp"

#include <atomic>
#include <cstdio>
#include <string>

namespace quarven {

namespace {

void write_to_standard_stream(LineStream stream, std::string_view line) {
    std::string whole(line);
    whole += '\n';
    std::FILE* file = stream == LineStream::Out ? stdout : stderr;
    std::fwrite(whole.data(), 1, whole.size(), file);
    std::fflush(file);
}

// Trivially destructible, so a worker still printing while the process exits is safe.
std::atomic<LineSink> g_sink{nullptr};

void emit(LineStream stream, std::string_view line) {
    const LineSink sink = g_sink.load(std::memory_order_acquire);
    (sink ? sink : write_to_standard_stream)(stream, line);
}

}  // namespace

void set_line_sink(LineSink sink) { g_sink.store(sink, std::memory_order_release); }

void out_line(std::string_view line) { emit(LineStream::Out, line); }
void err_line(std::string_view line) { emit(LineStream::Err, line); }

}  // namespace quarven
