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

// The readers refuse a text that nests deeper than this before they parse it.
inline constexpr std::size_t MAX_TOML_NESTING_DEPTH = 128;

// How deep a text nests as the readers measure it before parsing: one level for each segment of
// a table header's key path and of a dotted key, and one for each array and inline table open
// around a value. The tree that the parser builds from a text it takes is never deeper, when an
// array of tables ("[[a]]") and its tables count as one level; the TOML fuzzer checks that.
std::size_t toml_nesting_depth(std::string_view text);

}  // namespace quarven
