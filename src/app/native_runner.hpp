#pragma once
// The native window loop: an SDL2 window with an OpenGL context under X11 or Wayland, Dear
// ImGui with its SDL2 and OpenGL3 backends, and the application's update once per frame.

#include <imgui.h>

#include <functional>
#include <vector>
#include <memory>
#include <optional>
#include <string>

#include "app/configurator_app.hpp"
#include "app/images.hpp"
#include "config/result.hpp"

namespace quarven {

struct NativeOptions {
    std::string title;
    int width = 0;  // initial inner size, logical pixels
    int height = 0;
    int min_width = 0;  // minimum inner size
    int min_height = 0;
    bool resizable = true;
    std::optional<RgbaImage> icon;
};

// Builds the application once the window, its OpenGL context and the ImGui context exist.
using CreationHook = std::function<std::unique_ptr<ConfiguratorApp>(ImGuiContext* context)>;

// Opens the window and runs frames until it is closed; then destroys the application, the
// ImGui and OpenGL contexts and the window. An error (no X11 or Wayland display, no OpenGL
// context) comes back as its text. Frames follow the display's refresh, and never come faster
// than 60 a second, whether or not the buffer swap waits for the display (frame_pacing.hpp).
// ImGui keeps no state file.
Result<void> run_native(const std::string& app_name, const NativeOptions& options, const CreationHook& create);

// Puts what the window system needs into the process environment (the window class). Call it
// before any other thread starts: it changes the environment, which no other thread may read
// meanwhile. run_native changes nothing there.
void set_window_environment(const std::string& app_name);

// The video drivers tried, in order, for the SDL_VIDEODRIVER value (null when unset): that
// value alone when set, else "x11" then "wayland".
std::vector<std::string> video_drivers_to_try(const char* sdl_videodriver);

}  // namespace quarven
