#pragma once
// Profile name to record. Never fails: falls back to the built-in text, then to the defaults.

#include <filesystem>
#include <string_view>

#include "config/records.hpp"
#include "config/result.hpp"

namespace quarven {

PedalsConfig load_pedals_config(const std::filesystem::path& profiles_dir, std::string_view name);
HandBrakeConfig load_handbrake_config(const std::filesystem::path& profiles_dir, std::string_view name);
ButtonBoxConfig load_button_box_config(const std::filesystem::path& profiles_dir, std::string_view name);
ButtonBoxConfig button_box_state_or_default(Result<ButtonBoxConfig> parsed);

}  // namespace quarven
