#include "app/configurator_app.hpp"

#include <string>
#include <system_error>

#include "app/calibration_open.hpp"
#include "app/fonts.hpp"
#include "app/images.hpp"
#include "app/theme.hpp"
#include "config/paths.hpp"
#include "config/profile_loading.hpp"
#include "config/profile_store.hpp"
#include "config/toml_form.hpp"

namespace quarven {

SettingsConfig load_settings_file(const std::filesystem::path& config_dir) {
    const std::filesystem::path file = config_dir / "Settings.toml";
    // A file that cannot be read (missing, not a regular file, too large, not UTF-8) gives the
    // defaults, as does one that does not parse.
    const Result<std::string> text = read_text_file(file);
    if (!text) return SettingsConfig{};
    Result<SettingsConfig> parsed = parse_settings_config(text.value());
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

ConfiguratorApp create_configurator_app(ImGuiContext* context, CommandSender command_sender, SharedState shared_state) {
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

    {
        std::error_code ignored;  // a failure is ignored: later writes report their own errors
        if (!std::filesystem::exists(paths.config_dir, ignored)) {
            std::filesystem::create_directories(paths.config_dir, ignored);
        }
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
