#pragma once
// TOML text of the records: profiles and "Settings.toml". Pure functions, no file access.
//
// Reading is strict: integers must be integers within the field's range, strings strings,
// booleans booleans; unknown keys are ignored; a nested record may also be given as an array of
// its stored fields in declaration order. Writing is byte-exact and hand-made: root keys first,
// then each table after an empty line, "key = value" lines, arrays on one line.

#include <cstddef>
#include <string>
#include <string_view>

#include "config/records.hpp"
#include "config/result.hpp"

namespace quarven {

Result<PedalsConfig> parse_pedals_config(std::string_view text);
Result<HandBrakeConfig> parse_handbrake_config(std::string_view text);
Result<ButtonBoxConfig> parse_button_box_config(std::string_view text);
Result<SettingsConfig> parse_settings_config(std::string_view text);

Result<std::string> pedals_config_to_toml(const PedalsConfig& config);
Result<std::string> handbrake_config_to_toml(const HandBrakeConfig& config);
Result<std::string> button_box_config_to_toml(const ButtonBoxConfig& config);
Result<std::string> settings_config_to_toml(const SettingsConfig& config);

// UTF-8 helpers shared with the profile store.
// Length of the well-formed UTF-8 sequence starting at `pos` (1 to 4), or 0 when the bytes there
// are not one (overlong forms, surrogates and values above U+10FFFF are not well-formed).
std::size_t utf8_sequence_length(std::string_view text, std::size_t pos);
bool is_valid_utf8(std::string_view text);

}  // namespace quarven
