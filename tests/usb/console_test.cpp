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
    set_line_sink(nullptr);
    std::string err;
    const std::string out = captured_fd(1, stdout, [&] {
        err = captured_fd(2, stderr, [] {
            out_line("Config sent to Pedals successfully.");
            err_line("Failed to write config to Pedals: x");
        });
    });
    EXPECT_EQ(out, "Config sent to Pedals successfully.\n");
    EXPECT_EQ(err, "Failed to write config to Pedals: x\n");
}

}  // namespace
}  // namespace quarven::testing
