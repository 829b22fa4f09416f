#include "usb/matching.hpp"

#include <system_error>

#include "config/profile_store.hpp"
#include "config/toml_form.hpp"
#include "usb/console.hpp"

namespace quarven {

namespace {

// The stored text of a listed profile, only when it is a regular file that reads: never the
// store's built-in text for a file that vanished in the meantime.
std::optional<std::string> stored_text(const std::filesystem::path& profiles_dir, DeviceKind kind,
                                       const std::string& name) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(profile_path(profiles_dir, kind, name), ec)) return std::nullopt;
    Result<std::string> text = read_profile_text(profiles_dir, kind, name);
    if (!text) return std::nullopt;
    return std::move(text).value();
}

bool same_device_config(const PedalsConfig& stored, const PedalsConfigReport& device) {
    return same_stored_fields(stored.throttle, device.throttle) && same_stored_fields(stored.brake, device.brake) &&
           same_stored_fields(stored.clutch, device.clutch);
}

bool same_device_config(const HandBrakeConfig& stored, const HandBrakeChannelConfig& device) {
    return same_stored_fields(stored.handbrake, device);
}

template <typename Device, typename Parse>
std::string first_matching(const Device& device, const std::filesystem::path& profiles_dir, DeviceKind kind,
                           Parse parse) {
    for (const std::string& name : list_profiles(profiles_dir, kind)) {
        const auto text = stored_text(profiles_dir, kind, name);
        if (!text) continue;
        auto parsed = parse(*text);
        if (parsed && same_device_config(parsed.value(), device)) return name;
    }
    return UNSAVED_PROFILE_NAME;
}

}  // namespace

std::string match_device_profile(const PedalsConfigReport& device, const std::filesystem::path& profiles_dir) {
    return first_matching(device, profiles_dir, DeviceKind::Pedals, parse_pedals_config);
}

std::string match_device_profile(const HandBrakeChannelConfig& device, const std::filesystem::path& profiles_dir) {
    return first_matching(device, profiles_dir, DeviceKind::Handbrake, parse_handbrake_config);
}

std::string find_button_box_profile(std::uint8_t slot, const std::filesystem::path& profiles_dir) {
    if (slot == BUTTON_BOX_DEFAULT_SLOT) return BUTTON_BOX_DEFAULT_STEM;
    std::error_code ec;
    std::filesystem::directory_iterator it(profiles_dir / profile_kind_dir(DeviceKind::ButtonBox), ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::string file_name = it->path().filename().native();
        if (!is_valid_utf8(file_name) || !file_name.ends_with(".toml")) continue;
        const std::string stem = strip_toml_extension(file_name);
        if (stem.find('-') == std::string::npos) continue;
        if (button_box_index(stem) == slot) return stem;
    }
    out_line("Unknown Index " + std::to_string(slot) + ", falling back to Default");
    return BUTTON_BOX_DEFAULT_STEM;
}

}  // namespace quarven
