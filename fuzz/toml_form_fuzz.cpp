// Feeds arbitrary bytes to the four TOML readers. Whatever reads must write, read back to the
// same stored fields, and write again to the same bytes.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "config/text.hpp"
#include "config/toml_form.hpp"

using namespace quarven;

namespace {

[[noreturn]] void fail(const char* what, std::string_view text) {
    std::fprintf(stderr, "round trip failed: %s\n--- written ---\n%.*s\n", what, static_cast<int>(text.size()),
                 text.data());
    std::abort();
}

bool same_stored(const PedalsConfig& a, const PedalsConfig& b) {
    return same_stored_channels(a, b) && a.active_profile_name == b.active_profile_name;
}
bool same_stored(const HandBrakeConfig& a, const HandBrakeConfig& b) {
    return same_stored_channels(a, b) && a.active_profile_name == b.active_profile_name;
}
bool same_stored(const ButtonBoxConfig& a, const ButtonBoxConfig& b) { return a.button_box == b.button_box; }
bool same_stored(const SettingsConfig& a, const SettingsConfig& b) { return a == b; }

template <typename Record, typename Parse, typename Write>
void round_trip(std::string_view input, Parse parse, Write write, const char* name) {
    const Result<Record> first = parse(input);
    if (!first.ok()) return;
    const Result<std::string> written = write(first.value());
    if (!written.ok()) fail(name, "(write failed)");
    if (!is_valid_utf8(written.value())) fail(name, written.value());
    const Result<Record> second = parse(written.value());
    if (!second.ok()) fail(name, written.value());
    if (!same_stored(first.value(), second.value())) fail(name, written.value());
    const Result<std::string> rewritten = write(second.value());
    if (!rewritten.ok() || rewritten.value() != written.value()) fail(name, written.value());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    round_trip<PedalsConfig>(input, parse_pedals_config, pedals_config_to_toml, "pedals");
    round_trip<HandBrakeConfig>(input, parse_handbrake_config, handbrake_config_to_toml, "handbrake");
    round_trip<ButtonBoxConfig>(input, parse_button_box_config, button_box_config_to_toml, "button box");
    round_trip<SettingsConfig>(input, parse_settings_config, settings_config_to_toml, "settings");
    return 0;
}
