// Drovanix Quarven: start-up. Creates what the user interface and the device worker share,
// starts the worker, and runs the window until it is closed.

#include <SDL.h>
#include <spdlog/cfg/helpers.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>
#include <thread>

#include "app/assets.hpp"
#include "app/configurator_app.hpp"
#include "app/images.hpp"
#include "app/native_runner.hpp"
#include "config/paths.hpp"
#include "usb/console.hpp"
#include "usb/device_state.hpp"
#include "usb/worker.hpp"

namespace {

constexpr const char* APP_NAME = "Drovanix Quarven";
constexpr const char* WINDOW_ICON_KEY = "bytes://../assets/icon.png";

// The logger, for the libraries' messages only (the program's own lines go to the standard
// streams). QUARVEN_LOG sets the level filter ("info", "debug", "warn,sdl=trace", ...), and
// QUARVEN_LOG_STYLE the colours ("always", "never", "auto"). Without them only errors show.
void install_logger() {
    spdlog::color_mode colors = spdlog::color_mode::automatic;
    if (const char* style = std::getenv("QUARVEN_LOG_STYLE")) {
        const std::string s(style);
        if (s == "always") colors = spdlog::color_mode::always;
        if (s == "never") colors = spdlog::color_mode::never;
    }
    auto logger =
        std::make_shared<spdlog::logger>("quarven", std::make_shared<spdlog::sinks::stderr_color_sink_mt>(colors));
    spdlog::set_default_logger(logger);
    spdlog::set_level(spdlog::level::err);
    if (const char* levels = std::getenv("QUARVEN_LOG"); levels != nullptr && levels[0] != '\0') {
        spdlog::cfg::helpers::load_levels(levels);
    }
    SDL_LogSetOutputFunction(
        [](void*, int, SDL_LogPriority priority, const char* message) {
            spdlog::level::level_enum level = spdlog::level::info;
            switch (priority) {
                case SDL_LOG_PRIORITY_VERBOSE: level = spdlog::level::trace; break;
                case SDL_LOG_PRIORITY_DEBUG: level = spdlog::level::debug; break;
                case SDL_LOG_PRIORITY_INFO: level = spdlog::level::info; break;
                case SDL_LOG_PRIORITY_WARN: level = spdlog::level::warn; break;
                case SDL_LOG_PRIORITY_ERROR: level = spdlog::level::err; break;
                default: level = spdlog::level::critical; break;
            }
            spdlog::log(level, "SDL: {}", message);
        },
        nullptr);
}

// Standard input, output and error that were closed at start are opened on /dev/null: otherwise
// the next file the program opens (a profile being written, the display connection) would take
// their number and receive the message lines.
void keep_standard_streams_open() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int opened = ::open("/dev/null", O_RDWR);
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
}

// A message line written to a pipe whose reader has gone fails (and is dropped) instead of
// ending the process with SIGPIPE. Programs started from here (the web browser) get the usual
// signal disposition back in the forked child.
void ignore_broken_pipes() {
    std::signal(SIGPIPE, SIG_IGN);
    ::pthread_atfork(nullptr, nullptr, [] { std::signal(SIGPIPE, SIG_DFL); });
}

// Ends the process at once. The worker thread may still be running (inside a connection
// sequence, say): nothing it uses is destroyed under it, since no destructor runs.
[[noreturn]] void end_process(int status) {
    std::cout.flush();
    std::cerr.flush();
    if (auto logger = spdlog::default_logger()) logger->flush();
    std::fflush(nullptr);
    std::_Exit(status);
}

}  // namespace

int main() {
    using namespace quarven;

    keep_standard_streams_open();
    ignore_broken_pipes();
    install_logger();

    // The process environment is read and changed only here, while this is the only thread:
    // glibc's setenv may free the table that a getenv on another thread is reading. The worker
    // gets the profiles directory found now, and the window system its settings.
    set_window_environment(APP_NAME);
    const ConfigPaths paths = find_config_paths();

    SharedState worker_state = make_shared_state();
    SharedState hook_state = worker_state;
    CommandChannel channel = make_command_channel();
    CommandSender hook_sender = channel.sender;

    std::thread worker;
    try {
        worker =
            std::thread(device_worker_entry, std::move(channel.receiver), std::move(worker_state), paths.profiles_dir);
    } catch (const std::system_error& e) {
        err_line(std::string("Failed to spawn the device worker thread: ") + e.what());
        end_process(1);
    }

    NativeOptions options;
    options.title = APP_NAME;
    options.width = 1380;
    options.height = 780;
    options.min_width = 1380;
    options.min_height = 780;
    options.resizable = false;
    const std::span<const unsigned char> icon_bytes = embedded_asset(WINDOW_ICON_KEY);
    if (!icon_bytes.empty()) {  // a build without embedded pictures opens without an icon
        RgbaImage icon;
        const char* reason = nullptr;
        if (!decode_rgba(icon_bytes.data(), icon_bytes.size(), icon, &reason)) {
            err_line(std::string("Failed to open icon path: ") + (reason != nullptr ? reason : "unknown error"));
            end_process(1);
        }
        options.icon = std::move(icon);
    }

    const Result<void> result = run_native(APP_NAME, options, [&](ImGuiContext* context) {
        return std::make_unique<ConfiguratorApp>(
            create_configurator_app(context, std::move(hook_sender), std::move(hook_state)));
    });

    worker.detach();
    channel.sender.reset();
    if (!result.ok()) {
        // SDL's reason may echo what the user set (an unknown SDL_VIDEODRIVER, line feeds and all).
        err_line("Error: " + result.error());
        end_process(1);
    }
    end_process(0);
}
