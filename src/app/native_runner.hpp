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
// context) comes back as its text. Frames follow the display's refresh; when the buffer swap
// does not wait for it, the loop caps itself at 60 frames per second. ImGui keeps no state
// file.
Result<void> run_native(const std::string& app_name, const NativeOptions& options, const CreationHook& create);

// The video drivers tried, in order, for the SDL_VIDEODRIVER value (null when unset): that
// value alone when set, else "x11" then "wayland".
std::vector<std::string> video_drivers_to_try(const char* sdl_videodriver);

}  // namespace quarven
