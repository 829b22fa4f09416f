#pragma once
// TOML text of the records: profiles and "Settings.toml". Pure functions, no file access.
//
// Reading is strict: integers must be integers within the field's range, strings strings,
// booleans booleans; unknown keys are ignored; a nested record may also be given as an array of
// its stored fields in declaration order. Writing is byte-exact and hand-made: root keys first,
// then each table after an empty line, "key = value" lines, arrays on one line.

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

}  // namespace quarven
