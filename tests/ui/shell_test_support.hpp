#pragma once
// Shared pieces of the application shell tests: a temporary configuration home, the
// application built on a headless GUI, and the commands it sent.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/configurator_app.hpp"
#include "app/frame.hpp"
#include "headless_gui.hpp"
#include "temp_dir.hpp"
#include "usb/device_state.hpp"

namespace quarven::testing {

// A temporary directory that XDG_CONFIG_HOME points to while the object lives.
class TempConfigHome {
public:
    TempConfigHome() {
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) old_ = old;
        ::setenv("XDG_CONFIG_HOME", dir_.path().c_str(), 1);
    }
    ~TempConfigHome() {
        if (old_) {
            ::setenv("XDG_CONFIG_HOME", old_->c_str(), 1);
        } else {
            ::unsetenv("XDG_CONFIG_HOME");
        }
    }
    const std::filesystem::path& path() const { return dir_.path(); }
    std::filesystem::path config_dir() const { return dir_.path() / "drovanix-quarven"; }

private:
    TempDir dir_;
    std::optional<std::string> old_;
};

inline void write_text(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// The application on a headless GUI, with a real command channel whose receiving end the test
// drains.
class ShellHarness {
public:
    ShellHarness() : gui_(Theme::Dark), channel_(make_command_channel()), state_(make_shared_state()) {
        gui_.apply_theme = false;  // the frame update sets the visuals itself
        app = create_configurator_app(gui_.context(), channel_.sender, state_);
        channel_.sender.reset();
    }

    HeadlessGui& gui() { return gui_; }
    const SharedState& state() const { return state_; }

    // One frame of the update; returns what the frame asked of the window loop.
    Frame frame() {
        Frame f;
        gui_.frame([&] { app.update(gui_.context(), f); });
        return f;
    }
    std::function<void()> draw() {
        return [this] {
            Frame f;
            app.update(gui_.context(), f);
        };
    }
    void click(ImVec2 pos) { gui_.click(pos, draw()); }
    void press_key(ImGuiKey key) { gui_.press_key(key, draw()); }

    // Every command sent since the last call, in order.
    std::vector<DeviceCommand> sent() {
        std::vector<DeviceCommand> commands;
        for (;;) {
            auto received = channel_.receiver.try_recv();
            if (auto* command = std::get_if<DeviceCommand>(&received)) {
                commands.push_back(std::move(*command));
            } else {
                return commands;
            }
        }
    }

    ConfiguratorApp app;

private:
    HeadlessGui gui_;
    CommandChannel channel_;
    SharedState state_;
};

}  // namespace quarven::testing
