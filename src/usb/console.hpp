#pragma once
// The worker's message lines: progress on standard output, failures on standard error. Each
// line is written whole, with its line feed, in one write, and flushed at once (standard output
// is often a pipe, and two threads print). A line that cannot be written (its reader has gone)
// is dropped without a word; the program goes on.

#include <string>
#include <string_view>

namespace quarven {

enum class LineStream { Out, Err };

// Where lines go. The default writes to the process's standard streams; tests capture them.
using LineSink = void (*)(LineStream stream, std::string_view line);
void set_line_sink(LineSink sink);  // nullptr restores the standard streams

// Both print the line with its control characters escaped (escape_control_characters), so a
// name from disk or a device inside it cannot split it.
void out_line(std::string_view line);
void err_line(std::string_view line);

// The text with every control character written as an escape, so that it stays on one line and
// cannot steer a terminal: "\n", "\r" and "\t"; other C0 controls and DEL as "\x1b"; the C1
// controls and the Unicode line and paragraph separators as "\u{85}", "\u{2028}". A byte that is
// not part of valid UTF-8 is written as "\xff". Everything else, backslashes included, is kept.
std::string escape_control_characters(std::string_view text);

}  // namespace quarven
