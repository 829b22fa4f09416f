/*
 * Names the profile a device currently holds by comparing it with what is stored on disk. For the
 * pedal set and the handbrake, first_matching walks the listed profiles of the kind in list order,
 * reads each file directly, parses it and returns the first whose stored channel fields equal the
 * device's; unreadable or unparsable files are skipped, and no match gives UNSAVED_PROFILE_NAME.
 * The button box is named instead by scanning its directory for a file whose prefix gives the slot
 * the device reported.
 */
#include "usb/matching.hpp"

#include <optional>
#include <system_error>
#include <utility>

#include "config/profile_store.hpp"
#include "config/text.hpp"
#include "config/toml_form.hpp"
#include "usb/console.hpp"

namespace quarven {

namespace {

// The stored text of a listed profile, read once, here: a file that vanished or changed into
// something other than a regular file since it was listed gives no text. Never the store's
// built-in text, which stands in for a missing file when a profile is loaded.
std::optional<std::string> stored_text(const std::filesystem::path& file, const BeforeProfileRead& before_read) {
    // The hook runs before the read so that a file it removes or replaces is seen in its new
    // state.
    if (before_read) before_read(file);
    Result<std::string> text = read_text_file(file);
    if (!text) return std::nullopt;
    return std::move(text).value();
}

// All three channels must match; one differing stored field in any of them rejects the profile.
bool same_device_config(const PedalsConfig& stored, const PedalsConfigReport& device) {
    return same_stored_fields(stored.throttle, device.throttle) && same_stored_fields(stored.brake, device.brake) &&
           same_stored_fields(stored.clutch, device.clutch);
}

bool same_device_config(const HandBrakeConfig& stored, const HandBrakeChannelConfig& device) {
    return same_stored_fields(stored.handbrake, device);
}

// Generic over the device record and the parser so both overloads share one walk; the parser's
// value type needs a same_device_config overload for Device.
template <typename Device, typename Parse>
std::string first_matching(const Device& device, const std::filesystem::path& profiles_dir, DeviceKind kind,
                           Parse parse, const BeforeProfileRead& before_read) {
    for (const std::string& name : list_profiles(profiles_dir, kind)) {
        const auto text = stored_text(profile_path(profiles_dir, kind, name), before_read);
        if (!text) continue;
        auto parsed = parse(*text);
        // A file that parses but differs moves on to the next name, so list order decides between
        // two equal profiles.
        if (parsed && same_device_config(parsed.value(), device)) return name;
    }
    return UNSAVED_PROFILE_NAME;
}

}  // namespace

std::string match_device_profile(const PedalsConfigReport& device, const std::filesystem::path& profiles_dir,
                                 const BeforeProfileRead& before_read) {
    return first_matching(device, profiles_dir, DeviceKind::Pedals, parse_pedals_config, before_read);
}

std::string match_device_profile(const HandBrakeChannelConfig& device, const std::filesystem::path& profiles_dir,
                                 const BeforeProfileRead& before_read) {
    return first_matching(device, profiles_dir, DeviceKind::Handbrake, parse_handbrake_config, before_read);
}

std::string find_button_box_profile(std::uint8_t slot, const std::filesystem::path& profiles_dir) {
    // Slot 255 is answered without touching the directory, so it works even when that directory is
    // missing.
    if (slot == BUTTON_BOX_DEFAULT_SLOT) return BUTTON_BOX_DEFAULT_STEM;
    std::error_code ec;
    // The error_code forms keep a missing or unreadable directory, or a failed step, from
    // throwing; the loop just ends and the fallback below is used.
    std::filesystem::directory_iterator it(profiles_dir / profile_kind_dir(DeviceKind::ButtonBox), ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::string file_name = it->path().filename().native();
        // Names that are not valid UTF-8 or do not end in .toml are ignored.
        if (!is_valid_utf8(file_name) || !file_name.ends_with(".toml")) continue;
        const std::string stem = strip_toml_extension(file_name);
        // A stem without a dash cannot have the slot-label form; the first remaining stem whose
        // index equals slot wins, in directory iteration order, which the standard leaves
        // unspecified.
        if (stem.find('-') == std::string::npos) continue;
        if (button_box_index(stem) == slot) return stem;
    }
    out_line("Unknown Index " + std::to_string(slot) + ", falling back to Default");
    return BUTTON_BOX_DEFAULT_STEM;
}

}  // namespace quarven
