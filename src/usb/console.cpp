#include "usb/console.hpp"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>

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

// The length of the valid UTF-8 sequence at the start of `s` and its code point, or 0.
std::size_t utf8_sequence(std::string_view s, std::uint32_t& code_point) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned lead = byte(0);
    std::size_t length = 0;
    std::uint32_t c = 0;
    std::uint32_t min = 0;
    if (lead < 0x80) {
        code_point = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, c = lead & 0x1F, min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, c = lead & 0x0F, min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, c = lead & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (s.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        c = (c << 6) | (byte(i) & 0x3F);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    code_point = c;
    return length;
}

}  // namespace

std::string escape_control_characters(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        std::uint32_t c = 0;
        const std::size_t length = utf8_sequence(text, c);
        if (length == 0) {
            append_hex_byte(out, static_cast<unsigned char>(text.front()));
            text.remove_prefix(1);
            continue;
        }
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
