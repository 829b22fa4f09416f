#pragma once
// Where the configuration lives: $XDG_CONFIG_HOME or $HOME/.config (or the password entry's home
// directory), joined with "drovanix-quarven"; "profiles" beneath it.

#include <filesystem>

namespace quarven {

struct ConfigPaths {
    std::filesystem::path config_dir;    // relative "config" when no home directory is known
    std::filesystem::path profiles_dir;  // config_dir/"profiles", or relative "profiles"
};

ConfigPaths find_config_paths();

}  // namespace quarven
