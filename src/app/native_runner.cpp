/*
 * Opens an SDL window with an OpenGL 3.0 context, runs the application's ImGui frames until the
 * window closes, then tears everything down in reverse order. Fonts and pictures are prepared on a
 * second thread while SDL starts. Each frame polls events through the ImGui backend and then the
 * InputQueue. The order within a frame is fixed: the backends' NewFrame, then input.next_frame,
 * then ImGui::NewFrame and the app's update, then rendering and paced swapping.
 */
#include "app/native_runner.hpp"

#include <GL/gl.h>
#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>

#include <spdlog/spdlog.h>

#include <chrono>
#include <memory>
#include <cstdlib>
#include <thread>
#include <vector>

#include "app/fonts.hpp"
#include "app/frame_pacing.hpp"
#include "app/images.hpp"
#include "app/input_queue.hpp"
#include "app/theme.hpp"

namespace quarven {

namespace {

using Clock = std::chrono::steady_clock;

// Starts SDL's video subsystem on X11 or Wayland (or on the driver the user named).
Result<void> init_video() {
    const char* requested = std::getenv("SDL_VIDEODRIVER");
    // An empty SDL_VIDEODRIVER counts as unset, so the default drivers are tried.
    if (requested != nullptr && requested[0] == '\0') requested = nullptr;
    std::string failures;
    for (const std::string& driver : video_drivers_to_try(requested)) {
        // SDL_Init reads this hint, so it is set again before each attempt.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, driver.c_str());
        if (SDL_Init(SDL_INIT_VIDEO) == 0) return {};
        if (!failures.empty()) failures += "; ";
        failures += driver + ": " + SDL_GetError();
        // The next driver is tried on an SDL shut down again, and each failure's reason is kept
        // for the final error.
        SDL_Quit();
    }
    if (requested != nullptr)
        return make_error("cannot open a window with SDL_VIDEODRIVER=" + std::string(requested) + " (" + failures +
                          ")");
    return make_error("no X11 or Wayland display available (" + failures + ")");
}

}  // namespace

void set_window_environment(const std::string& app_name) {
    // SDL takes the window class (X11) and application id (Wayland) only from the environment.
    // A value the user set is kept.
    ::setenv("SDL_VIDEO_X11_WMCLASS", app_name.c_str(), 0);
    ::setenv("SDL_VIDEO_WAYLAND_WMCLASS", app_name.c_str(), 0);
}

std::vector<std::string> video_drivers_to_try(const char* sdl_videodriver) {
    // Only a non-empty name overrides the default order: "wayland" gives just that driver, while
    // null or "" gives x11 then wayland.
    if (sdl_videodriver != nullptr && sdl_videodriver[0] != '\0') return {sdl_videodriver};
    return {"x11", "wayland"};
}

Result<void> run_native(const std::string& app_name, const NativeOptions& options, const CreationHook& create) {
    const Clock::time_point started = Clock::now();
    const auto since_start = [started] {
        return std::chrono::duration<double, std::milli>(Clock::now() - started).count();
    };
    SDL_SetHint(SDL_HINT_APP_NAME, app_name.c_str());
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");

    // The fonts are rasterised and the pictures decoded on a second thread while the window
    // system starts; the thread is joined before either is used, and on every early return.
    auto font_atlas = std::make_unique<ImFontAtlas>();
    // A jthread joins when destroyed, which covers the early returns below. The atlas pointer
    // stays valid because font_atlas is declared first and so outlives the thread.
    std::jthread font_builder([atlas = font_atlas.get()] {
        build_font_atlas(*atlas);
        decode_pictures_ahead();
    });

    if (Result<void> video = init_video(); !video.ok()) return video;

    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

    // Created hidden and shown only once the application is built.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    SDL_Window* window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                          options.width, options.height, flags);
    if (window == nullptr) {
        std::string error = std::string("cannot create the window: ") + SDL_GetError();
        SDL_Quit();
        return make_error(std::move(error));
    }
    if (options.min_width > 0 && options.min_height > 0) {
        SDL_SetWindowMinimumSize(window, options.min_width, options.min_height);
    }
    if (options.icon && options.icon->width > 0 && options.icon->height > 0) {
        // The surface uses the icon's pixels in place, with a pitch of width * 4 bytes (a 64 px
        // wide icon gives 256).
        SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(options.icon->pixels.data()),
                                                               options.icon->width, options.icon->height, 32,
                                                               options.icon->width * 4, SDL_PIXELFORMAT_RGBA32);
        if (icon != nullptr) {
            SDL_SetWindowIcon(window, icon);
            SDL_FreeSurface(icon);
        }
    }

    SDL_GLContext gl = SDL_GL_CreateContext(window);
    if (gl == nullptr) {
        std::string error = std::string("cannot create an OpenGL context: ") + SDL_GetError();
        SDL_DestroyWindow(window);
        SDL_Quit();
        return make_error(std::move(error));
    }
    SDL_GL_MakeCurrent(window, gl);
    const bool vsync = SDL_GL_SetSwapInterval(1) == 0;
    SDL_DisplayMode mode{};
    // Falls back to 60 Hz when the display mode cannot be read; like vsync, it is only logged.
    const int refresh = SDL_GetWindowDisplayMode(window, &mode) == 0 ? mode.refresh_rate : 60;

    IMGUI_CHECKVERSION();
    // Must come before the ImGui context takes the atlas and before create can call image_for.
    font_builder.join();
    // The context uses the prebuilt atlas; font_atlas still owns it and is freed on return, after
    // DestroyContext.
    ImGuiContext* context = ImGui::CreateContext(font_atlas.get());
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // no state file between runs
    io.LogFilename = nullptr;
    ImGui_ImplSDL2_InitForOpenGL(window, gl);
    ImGui_ImplOpenGL3_Init("#version 130");

    spdlog::debug("window and OpenGL context ready after {:.1f} ms", since_start());
    std::unique_ptr<ConfiguratorApp> app = create(context);
    spdlog::debug("application built after {:.1f} ms", since_start());

    SDL_ShowWindow(window);
    SDL_RaiseWindow(window);

    spdlog::debug("video driver {}, swap interval {}, display refresh {} Hz", SDL_GetCurrentVideoDriver(),
                  vsync ? "set" : "not available", refresh);
    FramePacer pacer;
    bool running = true;
    bool first_frame = true;
    const Uint32 window_id = SDL_GetWindowID(window);
    InputQueue input;  // keys, text and the pointer reach the frames in their order
    while (running) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            // The backend sees each event first; input.note then takes back the text and wheel the
            // backend added and queues the event.
            ImGui_ImplSDL2_ProcessEvent(&event);
            input.note(event, io);
            if (event.type == SDL_QUIT) running = false;
            // Only a close of this window ends the loop, besides SDL_QUIT.
            if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE &&
                event.window.windowID == window_id) {
                running = false;
            }
        }
        // No frame is drawn once a close was seen.
        if (!running) break;

        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplSDL2_NewFrame();
        input.next_frame(io);  // after the backend, which reads the pointer from SDL's state
        ImGui::NewFrame();
        Frame frame;
        app->update(context, frame);
        ImGui::Render();

        int fb_w = 0, fb_h = 0;
        SDL_GL_GetDrawableSize(window, &fb_w, &fb_h);
        glViewport(0, 0, fb_w, fb_h);
        const ImVec4 clear = to_vec4(current_visuals().panel_fill);
        glClearColor(clear.x, clear.y, clear.z, clear.w);
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        // The swap, the clock and the sleep are handed to end_frame as callables, together with
        // the pacer.
        end_frame(
            pacer, [window] { SDL_GL_SwapWindow(window); }, [] { return FrameClock::now(); },
            [](FrameClock::time_point until) { std::this_thread::sleep_until(until); });
        if (first_frame) {
            spdlog::debug("first frame shown after {:.1f} ms", since_start());
            first_frame = false;
        }
    }

    app.reset();  // releases its sending end and its shared handle
    // Runs while the GL context is still current, since release_images deletes textures only with
    // one.
    release_images();
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext(context);
    SDL_GL_DeleteContext(gl);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return {};
}

}  // namespace quarven
