#include "app/configurator_app.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "app/calibration_open.hpp"
#include "app/fonts.hpp"
#include "app/images.hpp"
#include "app/theme.hpp"
#include "config/paths.hpp"
#include "config/profile_loading.hpp"
#include "config/toml_form.hpp"

namespace quarven {

namespace {

// The whole content of a regular file; nothing for anything else (a FIFO must not block the
// start-up, a directory cannot be read).
std::optional<std::string> read_regular_file(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::optional<std::string> text;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        std::string data;
        char buffer[4096];
        bool failed = false;
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof(buffer));
            if (n < 0) {
                if (errno == EINTR) continue;
                failed = true;
                break;
            }
            if (n == 0) break;
            data.append(buffer, static_cast<std::size_t>(n));
        }
        if (!failed) text = std::move(data);
    }
    ::close(fd);
    return text;
}

// Whether the metadata of the path can be read (following symbolic links).
bool metadata_readable(const std::filesystem::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

SettingsConfig load_settings_file(const std::filesystem::path& config_dir) {
    const std::filesystem::path file = config_dir / "Settings.toml";
    if (!metadata_readable(file)) return SettingsConfig{};
    const std::optional<std::string> text = read_regular_file(file);
    if (!text) return SettingsConfig{};
    Result<SettingsConfig> parsed = parse_settings_config(*text);
    if (!parsed.ok()) return SettingsConfig{};
    return std::move(parsed).value();
}

std::uint8_t calibration_command_device(std::uint8_t calibration_device) {
    return calibration_device <= 1 ? calibration_device : 3;
}

std::function<void()> open_pedals_calibration(bool& show_calibration, std::uint8_t& calibration_device) {
    return [&show_calibration, &calibration_device] {
        show_calibration = true;
        calibration_device = 0;
    };
}

std::function<void()> open_handbrake_calibration(bool& show_calibration, std::uint8_t& calibration_device) {
    return [&show_calibration, &calibration_device] {
        show_calibration = true;
        calibration_device = 1;
    };
}

ConfiguratorApp create_configurator_app(ImGuiContext* context, CommandSender command_sender,
                                        SharedState shared_state) {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(context);

    // Pictures are decoded on first use (images.hpp); the font goes into the atlas now, before
    // the renderer builds the font texture.
    install_fonts(ImGui::GetIO());

    const ConfigPaths paths = find_config_paths();

    ConfiguratorApp app;
    app.pedals_config = load_pedals_config(paths.profiles_dir, DEFAULT_PROFILE_NAME);
    app.handbrake_config.handbrake = load_handbrake_config(paths.profiles_dir, DEFAULT_PROFILE_NAME).handbrake;
    app.handbrake_config.active_profile_name = DEFAULT_PROFILE_NAME;
    app.button_box_state = load_button_box_config(paths.profiles_dir, DEFAULT_PROFILE_NAME);

    if (!metadata_readable(paths.config_dir)) {
        std::error_code ignored;  // a failure is ignored: later writes report their own errors
        std::filesystem::create_directories(paths.config_dir, ignored);
    }
    app.app_settings = load_settings_file(paths.config_dir);

    apply_theme_visuals(context, app.app_settings.theme);

    app.command_sender = std::move(command_sender);
    app.profiles_dir = paths.profiles_dir;
    app.config_dir = paths.config_dir;
    app.shared_state = std::move(shared_state);
    app.calibration_progress = CalibrationProgress{};
    app.show_calibration = false;
    app.calibration_device = 0;
    app.current_page = Page::Home;

    ImGui::SetCurrentContext(previous);
    return app;
}

}  // namespace quarven
