// The worker's lines reach the standard streams whole, each with its line feed.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "usb/console.hpp"
#include "usb_fixture.hpp"

namespace quarven::testing {
namespace {

// Runs `body` with file descriptor `fd` sent to a file, and returns what was written.
template <typename Body>
std::string captured_fd(int fd, std::FILE* stream, Body body) {
    // The stream is flushed first so that text already buffered goes to the real descriptor and
    // not into the file. dup keeps the original, dup2 points fd at the file, and the original is
    // restored after body. No flush follows body, so only what body has already pushed to the
    // descriptor is captured.
    TempDir dir;
    const auto path = dir.path() / "out";
    std::fflush(stream);
    const int saved = ::dup(fd);
    std::FILE* file = std::fopen(path.c_str(), "w");
    ::dup2(::fileno(file), fd);
    body();
    ::dup2(saved, fd);
    ::close(saved);
    std::fclose(file);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(Console, LinesGoToTheirStandardStream) {
    // Clearing the line sink makes out_line and err_line write to the standard streams captured
    // here.
    set_line_sink(nullptr);
    std::string err;
    // Nesting the captures catches stdout and stderr from one body, showing each line reaches its
    // own stream.
    const std::string out = captured_fd(1, stdout, [&] {
        err = captured_fd(2, stderr, [] {
            out_line("Config sent to Pedals successfully.");
            err_line("Failed to write config to Pedals: x");
        });
    });
    EXPECT_EQ(out, "Config sent to Pedals successfully.\n");
    EXPECT_EQ(err, "Failed to write config to Pedals: x\n");
}

TEST(Console, ANameWithALineFeedStaysOnItsLine) {
    set_line_sink(nullptr);
    const std::string out =
        captured_fd(1, stdout, [] { out_line(std::string("Synced LEDs for profile '") + "6-a\nb" + "' to device"); });
    EXPECT_EQ(out, "Synced LEDs for profile '6-a\\nb' to device\n");
}

struct Escape {
    std::string text;
    std::string printed;
};

TEST(Console, ControlCharactersAreEscaped) {
    const Escape cases[] = {
        {"Race 3-Wet", "Race 3-Wet"},
        {"a\nb\rc\td", "a\\nb\\rc\\td"},
        {std::string("nul\0x", 5), "nul\\x00x"},
        {"\x1b[2Jbell\x07"
         "del\x7f",
         "\\x1b[2Jbell\\x07del\\x7f"},
        {"next\xc2\x85line\xe2\x80\xa8para\xe2\x80\xa9", "next\\u{85}line\\u{2028}para\\u{2029}"},
        {"csi\xc2\x9b", "csi\\u{9b}"},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8f\x81", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8f\x81"},  // text is kept
        {"back\\slash", "back\\slash"},
        {"bad\xff\xc3", "bad\\xff\\xc3"},           // not UTF-8
        {"over\xc0\xafl", "over\\xc0\\xafl"},       // an overlong "/"
        {"sur\xed\xa0\x80", "sur\\xed\\xa0\\x80"},  // a surrogate
    };
    for (const Escape& c : cases) EXPECT_EQ(escape_control_characters(c.text), c.printed) << c.printed;
}

}  // namespace
}  // namespace quarven::testing
