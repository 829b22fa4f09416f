#pragma once
// The worker's message lines: progress on standard output, failures on standard error. Each
// line is written whole, with its line feed, in one write, and flushed at once (standard output
// is often a pipe, and two threads print).

#include <string_view>

namespace quarven {

enum class LineStream { Out, Err };

// Where lines go. The default writes to the process's standard streams; tests capture them.
using LineSink = void (*)(LineStream stream, std::string_view line);
void set_line_sink(LineSink sink);  // nullptr restores the standard streams

void out_line(std::string_view line);
void err_line(std::string_view line);

}  // namespace quarven
