#pragma once
// The settings page: two sections of setting cards, and the rewrite of "Settings.toml" in the
// frame in which a row changed a setting.

#include <filesystem>

#include "config/records.hpp"
#include "config/result.hpp"

namespace quarven {

// Draws the page into the current ImGui window for one frame and, when a row changed a setting,
// writes the settings file. A failed write prints "Failed to save settings: " and the reason to
// standard error; the changed setting stays in force for the run.
void draw_settings_page(SettingsConfig& app_settings, const std::filesystem::path& config_dir);

// A section title in the accent colour, with 10 px of space below it.
void section_header(const char* title);

// Rewrites config_dir/"Settings.toml" whole and atomically, creating config_dir with its parents
// when it does not exist.
Result<void> save_settings(const SettingsConfig& settings, const std::filesystem::path& config_dir);

}  // namespace quarven
