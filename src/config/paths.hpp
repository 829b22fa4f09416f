#pragma once
// Where the configuration lives: $XDG_CONFIG_HOME (when absolute) or the home directory's
// ".config", joined with "drovanix-quarven"; "profiles" beneath it. The home directory is $HOME
// when set and not empty, else the user's password entry. Nothing is created here.

#include <filesystem>
#include <optional>
#include <string>

namespace quarven {

struct ConfigPaths {
    std::filesystem::path config_dir;    // relative "config" when no home directory is known
    std::filesystem::path profiles_dir;  // config_dir/"profiles", or relative "profiles"

    bool operator==(const ConfigPaths&) const = default;
};

ConfigPaths find_config_paths();

// The lookup itself, from the value of XDG_CONFIG_HOME (absent when unset) and the home
// directory found (absent when there is none).
ConfigPaths config_paths_from(const std::optional<std::string>& xdg_config_home,
                              const std::optional<std::string>& home_dir);

// $HOME when set and not empty, else the home directory of the user's password entry.
std::optional<std::string> find_home_dir();

}  // namespace quarven
