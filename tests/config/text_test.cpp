/*
 * Runs is_valid_utf8 over a table of byte strings, each marked with whether it must pass. The
 * table covers empty and ASCII input, an embedded zero byte, well-formed multi-byte sequences, and
 * overlong, surrogate, out-of-range, stray and truncated sequences.
 */
#include "config/text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

using namespace quarven;

TEST(Utf8, Validation) {
    struct Case {
        std::string_view bytes;
        bool valid;
    };
    using namespace std::string_view_literals;
    // The sv suffix keeps the zero byte in the view; built from a plain char pointer, the view
    // would stop before that byte and be empty.
    const Case cases[] = {
        {"", true},
        {"plain ascii", true},
        {"\0"sv, true},
        {"\xC3\xA9", true},
        {"\xE2\x82\xAC", true},
        {"\xF0\x9F\x8F\x81", true},
        {"\xF4\x8F\xBF\xBF", true},   // U+10FFFF
        {"\xC0\xAF", false},          // overlong
        {"\xE0\x80\xAF", false},      // overlong
        {"\xED\xA0\x80", false},      // surrogate
        {"\xF4\x90\x80\x80", false},  // above U+10FFFF
        {"\xF5\x80\x80\x80", false},
        {"\x80", false},
        {"\xC3", false},  // truncated
        {"ok\xE2\x82", false},
        {"\xFF", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << testing::PrintToString(std::string(c.bytes));
}
