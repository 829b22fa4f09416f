// Scenario files for the simulated hidapi: one directive per line, '#' starts a comment.
//
//   device PATH VID PID [after MS] [product TEXT...]
//   respond PATH PREFIX-BYTES... => REPLY-BYTES... [pad N] [after MS]
//   input PATH DELAY-MS BYTES... [pad N]
//   stream PATH PERIOD-MS BYTES... [pad N]
//   unplug PATH AFTER-MS
//   fail-open PATH TIMES|always
//
// VID and PID are hexadecimal; bytes are hexadecimal, one or more per token ("03 04" or "0304");
// "pad N" fills the bytes up to N with zeros.

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "simhid.hpp"

namespace simhid {

namespace {

// Thrown by every parser in this file for a malformed line. apply_scenario catches it and puts the
// line number in front of the message.
struct BadLine {
    std::string message;
};

// Splits on runs of whitespace, so no token is ever empty and a blank or comment-only line gives
// an empty vector.
std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> tokens;
    std::istringstream in(line);
    std::string t;
    while (in >> t) tokens.push_back(t);
    return tokens;
}

// Accepts a number only if the whole token is consumed. For example, "12x" in base 10 stops after
// two of three characters and is rejected. A sign is refused outright because stoul would
// otherwise accept a leading '+' or '-'.
unsigned long parse_number(const std::string& token, int base, unsigned long max, const char* what) {
    std::size_t used = 0;
    unsigned long value = 0;
    try {
        value = std::stoul(token, &used, base);
    } catch (...) {
        // Failed conversions (not a number, or out of range) fall through to the same rejection
        // below as a partial parse.
        used = 0;
    }
    if (used != token.size() || token.empty() || value > max || token[0] == '-' || token[0] == '+')
        throw BadLine{std::string("bad ") + what + " '" + token + "'"};
    return value;
}

// Value of one hexadecimal digit in either case, or -1 for any other character.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A one-character token is a single byte ("3" gives 0x03). Longer tokens are read in digit pairs,
// so "0304" gives 0x03, 0x04, and an odd length such as "304" is rejected.
void append_hex(Bytes& out, const std::string& token) {
    if (token.size() == 1) {
        if (hex_value(token[0]) < 0) throw BadLine{"bad byte '" + token + "'"};
        out.push_back(static_cast<std::uint8_t>(hex_value(token[0])));
        return;
    }
    if (token.size() % 2 != 0) throw BadLine{"bad bytes '" + token + "'"};
    for (std::size_t i = 0; i < token.size(); i += 2) {
        const int hi = hex_value(token[i]);
        const int lo = hex_value(token[i + 1]);
        if (hi < 0 || lo < 0) throw BadLine{"bad bytes '" + token + "'"};
        out.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    }
}

// Bytes from tokens[from, to), with an optional trailing "pad N".
Bytes parse_bytes(const std::vector<std::string>& tokens, std::size_t from, std::size_t to) {
    Bytes out;
    std::size_t pad = 0;
    // "pad N" is recognised only as the last two tokens of the range. For example, "03 04 pad 6"
    // gives 03 04 00 00 00 00. A pad shorter than the bytes leaves them as they are.
    if (to >= from + 2 && tokens[to - 2] == "pad") {
        pad = parse_number(tokens[to - 1], 10, 4096, "pad length");
        to -= 2;
    }
    for (std::size_t i = from; i < to; ++i) append_hex(out, tokens[i]);
    if (out.size() < pad) out.resize(pad, 0);
    return out;
}

// Decimal milliseconds, at most 86400000.
Millis parse_ms(const std::string& token) { return Millis(parse_number(token, 10, 86400000, "milliseconds")); }

// Hexadecimal, at most 0xFFFF, so "1a2b" is accepted and "10000" is rejected.
std::uint16_t parse_id(const std::string& token) {
    return static_cast<std::uint16_t>(parse_number(token, 16, 0xFFFF, "id"));
}

// UTF-8 text to a wide string (invalid bytes become U+FFFD).
std::wstring widen(const std::string& text) {
    // The lead byte alone sets the sequence length, and each following byte adds its low six bits.
    // For example, C3 A9 gives n = 2 and cp = (0x03 << 6) | 0x29 = 0xE9. A lead byte that fits no
    // pattern, or a sequence cut off by the end of the text, yields U+FFFD and advances one byte.
    std::wstring out;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (n == 0 || i + n > text.size()) {
            out += L'\uFFFD';
            ++i;
            continue;
        }
        std::uint32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
        for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        out += static_cast<wchar_t>(cp);
        i += n;
    }
    return out;
}

// Fails the line when fewer than n tokens are present, directive name included.
void need(const std::vector<std::string>& tokens, std::size_t n) {
    if (tokens.size() < n) throw BadLine{"too few fields"};
}

// A directive about a device must come after the device's own line.
void known(const std::vector<std::string>& paths, const std::string& path) {
    for (const auto& p : paths)
        if (p == path) return;
    throw BadLine{"no device line for '" + path + "' before this one"};
}

// Everything from the first '#' is dropped, so a '#' inside product text also ends the line.
void apply_line(const std::string& raw, std::vector<std::string>& paths) {
    const std::string line = raw.substr(0, raw.find('#'));
    const auto tokens = split(line);
    if (tokens.empty()) return;
    const std::string& directive = tokens[0];
    if (directive == "device") {
        need(tokens, 4);
        SimDevice identity{tokens[1], parse_id(tokens[2]), parse_id(tokens[3]), std::nullopt};
        Millis after{0};
        std::size_t i = 4;
        if (i < tokens.size() && tokens[i] == "after") {
            need(tokens, i + 2);
            after = parse_ms(tokens[i + 1]);
            i += 2;
        }
        if (i < tokens.size()) {
            if (tokens[i] != "product") throw BadLine{"unknown option '" + tokens[i] + "'"};
            // The product text is the rest of the line after the "product" token.
            std::size_t at = 0;
            // Finds where the "product" token ends in the comment-stripped line by searching for
            // each token in turn from the end of the previous one. The product text therefore
            // keeps its inner spacing: "device p 1 2 product Big  Pad" gives "Big  Pad".
            for (std::size_t k = 0; k <= i; ++k) at = line.find(tokens[k], at) + tokens[k].size();
            std::string text = line.substr(at);
            const std::size_t start = text.find_first_not_of(" \t");
            // '\r' is trimmed too, so files with CRLF endings give the same text.
            const std::size_t end = text.find_last_not_of(" \t\r");
            text = start == std::string::npos ? "" : text.substr(start, end - start + 1);
            identity.product = widen(text);
        }
        add_device(identity, after);
        // Recorded only after add_device succeeds, so later directives on this path pass known().
        // A repeated path is simply recorded again.
        paths.push_back(identity.path);
    } else if (directive == "respond") {
        need(tokens, 5);
        known(paths, tokens[1]);
        // The prefix is the tokens between the path and "=>". It may be empty, which hid_write
        // treats as matching every write.
        std::size_t arrow = 2;
        while (arrow < tokens.size() && tokens[arrow] != "=>") ++arrow;
        if (arrow == tokens.size()) throw BadLine{"missing '=>'"};
        std::size_t end = tokens.size();
        Millis after{0};
        // "after MS" is stripped before parse_bytes looks for "pad N", so the order is REPLY-BYTES
        // [pad N] [after MS].
        if (end >= 2 && tokens[end - 2] == "after") {
            after = parse_ms(tokens[end - 1]);
            end -= 2;
        }
        respond_to(tokens[1], parse_bytes(tokens, 2, arrow), parse_bytes(tokens, arrow + 1, end), after);
    } else if (directive == "input") {
        need(tokens, 4);
        known(paths, tokens[1]);
        queue_input(tokens[1], parse_bytes(tokens, 3, tokens.size()), parse_ms(tokens[2]));
    } else if (directive == "stream") {
        need(tokens, 4);
        known(paths, tokens[1]);
        stream_input(tokens[1], parse_bytes(tokens, 3, tokens.size()), parse_ms(tokens[2]));
    } else if (directive == "unplug") {
        need(tokens, 3);
        known(paths, tokens[1]);
        remove_device(tokens[1], parse_ms(tokens[2]));
    } else if (directive == "fail-open") {
        need(tokens, 3);
        known(paths, tokens[1]);
        // "always" becomes -1, which hid_open_path never counts down.
        fail_open(tokens[1],
                  tokens[2] == "always" ? -1 : static_cast<int>(parse_number(tokens[2], 10, 1000000, "count")));
    } else {
        throw BadLine{"unknown directive '" + directive + "'"};
    }
}

}  // namespace

// Applies lines in order and stops at the first bad one, returning "line N: message" with N
// counted from 1. Devices and rules from earlier lines stay applied. Returns nullopt when every
// line is accepted.
std::optional<std::string> apply_scenario(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    std::vector<std::string> paths;
    while (std::getline(in, line)) {
        ++number;
        try {
            apply_line(line, paths);
        } catch (const BadLine& bad) {
            return "line " + std::to_string(number) + ": " + bad.message;
        }
    }
    return std::nullopt;
}

}  // namespace simhid
