#pragma once
// Shared by the pedals and handbrake page tests: a temporary profiles directory, a real command
// channel whose receiving end the test drains, a settable clock and standard-error capture.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "config/records.hpp"
#include "pages/device_page.hpp"
#include "temp_dir.hpp"
#include "usb/device_state.hpp"

namespace quarven::testing {

class ProfilesDir {
public:
    ProfilesDir() : path_(root_.path() / "profiles") {}

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path file(std::string_view kind, std::string_view name) const {
        return path_ / std::string(kind) / (std::string(name) + ".toml");
    }

private:
    TempDir root_;
    std::filesystem::path path_;
};

inline void write_text_file(const std::filesystem::path& path, std::string_view text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

inline std::string read_text_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A real channel; the test plays the worker and takes what was sent.
struct SentCommands {
    CommandChannel channel = make_command_channel();

    // Everything queued since the last call, in order.
    std::vector<DeviceCommand> drain() {
        std::vector<DeviceCommand> out;
        for (;;) {
            auto got = channel.receiver.try_recv();
            auto* command = std::get_if<DeviceCommand>(&got);
            if (command == nullptr) break;
            out.push_back(std::move(*command));
        }
        return out;
    }
    // The WriteConfig commands queued since the last call (other commands fail the test).
    std::vector<WriteConfigCommand> drain_writes() {
        std::vector<WriteConfigCommand> out;
        for (DeviceCommand& c : drain()) {
            auto* write = std::get_if<WriteConfigCommand>(&c);
            EXPECT_NE(write, nullptr) << "unexpected command with tag " << c.index();
            if (write != nullptr) out.push_back(std::move(*write));
        }
        return out;
    }
    // The worker has ended: every later send fails.
    void close() { channel.receiver = CommandReceiver(); }
};

// The page clock, moved by hand; restores the system clock when destroyed.
class ManualClock {
public:
    ManualClock() {
        set_device_page_clock([this] { return now_; });
    }
    ~ManualClock() { set_device_page_clock({}); }
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    Instant now() const { return now_; }
    void advance(std::chrono::nanoseconds d) { now_ += d; }

private:
    Instant now_ = Instant{} + std::chrono::hours(1000);
};

inline std::vector<std::uint8_t> padded(std::vector<std::uint8_t> head) {
    head.resize(53, 0);
    return head;
}

inline const std::vector<std::uint8_t>& commit_bytes() {
    static const std::vector<std::uint8_t> bytes = padded({0x03, 0x05});
    return bytes;
}

}  // namespace quarven::testing
