/*
 * Turns a profile name into a device record through two fallbacks. The text comes from the profile
 * store, or from the built-in text when reading fails. Text that then fails to parse gives the
 * default records. The button box sends its parse result through button_box_state_or_default,
 * which builds its own fallback in place of a defaults function.
 */
#include "config/profile_loading.hpp"

#include <string>
#include <utility>

#include "config/builtin.hpp"
#include "config/profile_store.hpp"
#include "config/toml_form.hpp"

namespace quarven {

namespace {

// The profile's text, or the built-in text when the file cannot be read.
std::string text_or_builtin(const std::filesystem::path& profiles_dir, DeviceKind kind, std::string_view name,
                            std::string_view builtin) {
    Result<std::string> text = read_profile_text(profiles_dir, kind, name);
    // Any read error, such as a directory, an oversized file or text that is not UTF-8, is dropped
    // here and the built-in text is used.
    if (!text) return std::string(builtin);
    return std::move(text).value();
}

}  // namespace

PedalsConfig load_pedals_config(const std::filesystem::path& profiles_dir, std::string_view name) {
    Result<PedalsConfig> parsed =
        parse_pedals_config(text_or_builtin(profiles_dir, DeviceKind::Pedals, name, DEFAULT_PEDALS_PROFILE));
    // Parse errors are dropped too, so a broken file yields default values rather than an error.
    if (!parsed) return pedals_config_default();
    return std::move(parsed).value();
}

HandBrakeConfig load_handbrake_config(const std::filesystem::path& profiles_dir, std::string_view name) {
    Result<HandBrakeConfig> parsed =
        parse_handbrake_config(text_or_builtin(profiles_dir, DeviceKind::Handbrake, name, DEFAULT_HANDBRAKE_PROFILE));
    if (!parsed) return handbrake_config_default();
    return std::move(parsed).value();
}

ButtonBoxConfig load_button_box_config(const std::filesystem::path& profiles_dir, std::string_view name) {
    return button_box_state_or_default(parse_button_box_config(
        text_or_builtin(profiles_dir, DeviceKind::ButtonBox, name, DEFAULT_BUTTON_BOX_PROFILE)));
}

ButtonBoxConfig button_box_state_or_default(Result<ButtonBoxConfig> parsed) {
    if (parsed) return std::move(parsed).value();
    ButtonBoxConfig fallback;
    fallback.button_box.led_brightness = 100;
    // Thirty colours, the same count as the built-in button box text. picker_color repeats the
    // last three byte pairs of that string.
    fallback.button_box.colors.assign(30, "#FF9400D3");
    fallback.active_profile_name = DEFAULT_PROFILE_NAME;
    fallback.picker_color = {0x94, 0x00, 0xD3};
    return fallback;
}

}  // namespace quarven
