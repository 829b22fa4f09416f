#include "usb/console.hpp"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>

#include "config/text.hpp"

namespace quarven {

namespace {

void write_to_standard_stream(LineStream stream, std::string_view line) {
    std::string whole(line);
    whole += '\n';
    std::FILE* file = stream == LineStream::Out ? stdout : stderr;
    // With SIGPIPE ignored (main), a write to a pipe without a reader fails with EPIPE: the line
    // is dropped, and the stream's error flag is cleared so that nothing else is affected.
    const bool written = std::fwrite(whole.data(), 1, whole.size(), file) == whole.size();
    if (std::fflush(file) != 0 || !written) std::clearerr(file);
}

// Trivially destructible, so a worker still printing while the process exits is safe.
std::atomic<LineSink> g_sink{nullptr};

void emit(LineStream stream, std::string_view line) {
    const std::string printable = escape_control_characters(line);
    const LineSink sink = g_sink.load(std::memory_order_acquire);
    (sink ? sink : write_to_standard_stream)(stream, printable);
}

void append_hex_byte(std::string& out, unsigned byte) {
    static constexpr char digits[] = "0123456789abcdef";
    out += "\\x";
    out += digits[(byte >> 4) & 0xF];
    out += digits[byte & 0xF];
}

void append_code_point(std::string& out, std::uint32_t c) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    do {
        hex.insert(hex.begin(), digits[c & 0xF]);
        c >>= 4;
    } while (c != 0);
    out += "\\u{" + hex + "}";
}

// The code point of the well-formed UTF-8 sequence of `length` bytes at the start of `s`.
std::uint32_t code_point_of(std::string_view s, std::size_t length) {
    static constexpr unsigned lead_bits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    std::uint32_t c = static_cast<unsigned char>(s[0]) & lead_bits[length];
    for (std::size_t i = 1; i < length; ++i) c = (c << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
    return c;
}

}  // namespace

std::string escape_control_characters(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const std::size_t length = utf8_sequence_length(text, 0);
        if (length == 0) {
            append_hex_byte(out, static_cast<unsigned char>(text.front()));
            text.remove_prefix(1);
            continue;
        }
        const std::uint32_t c = code_point_of(text, length);
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            append_hex_byte(out, c);
        } else if ((c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029) {
            append_code_point(out, c);
        } else {
            out.append(text.substr(0, length));
        }
        text.remove_prefix(length);
    }
    return out;
}

void set_line_sink(LineSink sink) { g_sink.store(sink, std::memory_order_release); }

void out_line(std::string_view line) { emit(LineStream::Out, line); }
void err_line(std::string_view line) { emit(LineStream::Err, line); }

}  // namespace quarven
