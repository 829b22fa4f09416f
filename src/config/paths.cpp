/*
 * Works out where the configuration and profile directories live. find_config_paths reads
 * XDG_CONFIG_HOME and looks up the home directory only when that value is not absolute.
 * find_home_dir tries HOME first, then the password database. config_paths_from makes the choice
 * from two optional strings, so it can be called with any values.
 */
#include "config/paths.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace quarven {

namespace {

constexpr const char* kAppDirName = "drovanix-quarven";

std::optional<std::string> password_entry_home() {
    // sysconf gives -1 when there is no fixed limit, and 16384 bytes are used then.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    for (;;) {
        struct passwd entry {};
        struct passwd* found = nullptr;
        const int err = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found);
        // ERANGE means the buffer was too small, so it doubles (16384, then 32768, and so on).
        // Once the buffer reaches 1<<20 bytes, ERANGE falls through to the error check and gives
        // nullopt.
        if (err == ERANGE && buffer.size() < (std::size_t{1} << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (err != 0 || found == nullptr || found->pw_dir == nullptr || found->pw_dir[0] == '\0') {
            return std::nullopt;
        }
        return std::string(found->pw_dir);
    }
}

}  // namespace

std::optional<std::string> find_home_dir() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') return std::string(home);
    return password_entry_home();
}

ConfigPaths config_paths_from(const std::optional<std::string>& xdg_config_home,
                              const std::optional<std::string>& home_dir) {
    std::filesystem::path base;
    // An empty or relative XDG value is treated as if it were unset.
    if (xdg_config_home && xdg_config_home->starts_with('/')) {
        base = *xdg_config_home;
    } else if (home_dir) {
        base = std::filesystem::path(*home_dir) / ".config";
    } else {
        // These paths are relative, so they resolve against the working directory.
        return ConfigPaths{"config", "profiles"};
    }
    const std::filesystem::path config_dir = base / kAppDirName;
    return ConfigPaths{config_dir, config_dir / "profiles"};
}

ConfigPaths find_config_paths() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    std::optional<std::string> xdg_value;
    if (xdg != nullptr) xdg_value = xdg;
    // Passing nullopt here skips a home lookup whose result would go unused.
    if (xdg_value && xdg_value->starts_with('/')) return config_paths_from(xdg_value, std::nullopt);
    return config_paths_from(xdg_value, find_home_dir());
}

}  // namespace quarven
