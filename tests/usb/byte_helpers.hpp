#pragma once
// Small helpers for byte-exact report tests.

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace quarven::testing {

// "03 01 61" followed by zero bytes up to `length` (no padding when length is 0).
inline std::vector<std::uint8_t> hex_bytes(const std::string& hex, std::size_t length = 0) {
    std::vector<std::uint8_t> out;
    std::istringstream in(hex);
    std::string byte;
    while (in >> byte) out.push_back(static_cast<std::uint8_t>(std::stoul(byte, nullptr, 16)));
    if (out.size() < length) out.resize(length, 0);
    return out;
}

inline std::string to_hex(const std::vector<std::uint8_t>& bytes) {
    std::string s;
    char buf[4];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(buf, sizeof buf, "%02X", bytes[i]);
        if (i) s += ' ';
        s += buf;
    }
    return s;
}

}  // namespace quarven::testing
