/*
 * Checks how the configuration and profile directories are derived from XDG_CONFIG_HOME and HOME.
 * It tests the pure config_paths_from with explicit values first, then find_config_paths with the
 * real environment, which ScopedEnv changes and puts back. The cases show that an absolute XDG
 * value wins, and that a relative or empty one is ignored in favour of HOME/.config. With neither
 * usable, the paths are the relative "config" and "profiles".
 */
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "config/paths.hpp"

using namespace quarven;
namespace fs = std::filesystem;

namespace {

// Sets or clears an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    // The old value is copied before it is changed. A null value unsets the variable instead of
    // setting it.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    // Restoring in the destructor means nested scopes unwind in reverse order: the variable
    // changed last is put back first.
    ~ScopedEnv() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

private:
    // Keeps the caller's pointer, not a copy. Every caller here passes a string literal, which
    // outlives the object.
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace

TEST(ConfigPaths, LookupTable) {
    struct Case {
        std::optional<std::string> xdg, home;
        std::string config, profiles;
    };
    // Rows are (XDG, HOME, expected config dir, expected profiles dir). The profiles dir is always
    // the config dir plus "profiles". A relative XDG with no HOME gives the relative pair, like
    // having nothing set.
    const Case cases[] = {
        {"/xdg", "/home/u", "/xdg/drovanix-quarven", "/xdg/drovanix-quarven/profiles"},
        {"/xdg/", std::nullopt, "/xdg/drovanix-quarven", "/xdg/drovanix-quarven/profiles"},
        {"relative/xdg", "/home/u", "/home/u/.config/drovanix-quarven", "/home/u/.config/drovanix-quarven/profiles"},
        {"", "/home/u", "/home/u/.config/drovanix-quarven", "/home/u/.config/drovanix-quarven/profiles"},
        {std::nullopt, "/", "/.config/drovanix-quarven", "/.config/drovanix-quarven/profiles"},
        {"relative", std::nullopt, "config", "profiles"},
        {std::nullopt, std::nullopt, "config", "profiles"},
    };
    for (const Case& c : cases) {
        const ConfigPaths got = config_paths_from(c.xdg, c.home);
        EXPECT_EQ(got.config_dir, fs::path(c.config)) << c.xdg.value_or("<unset>") << " " << c.home.value_or("<none>");
        EXPECT_EQ(got.profiles_dir, fs::path(c.profiles));
    }
}

TEST(ConfigPaths, FromTheEnvironmentWithoutCreatingAnything) {
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", "/nonexistent-quarven-xdg");
        ScopedEnv home("HOME", "/nonexistent-quarven-home");
        EXPECT_EQ(find_config_paths().config_dir, fs::path("/nonexistent-quarven-xdg/drovanix-quarven"));
        // Working out the paths must not create the directory they point to.
        EXPECT_FALSE(fs::exists("/nonexistent-quarven-xdg"));
    }
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", "not/absolute");
        ScopedEnv home("HOME", "/nonexistent-quarven-home");
        EXPECT_EQ(find_config_paths().profiles_dir,
                  fs::path("/nonexistent-quarven-home/.config/drovanix-quarven/profiles"));
    }
    {
        // HOME empty or unset: the password entry's home directory.
        const struct passwd* pw = ::getpwuid(::getuid());
        ASSERT_NE(pw, nullptr);
        const fs::path expected = fs::path(pw->pw_dir) / ".config" / "drovanix-quarven";
        ScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
        {
            // An empty HOME counts as absent. Both the config dir and find_home_dir then come from
            // the password entry.
            ScopedEnv home("HOME", "");
            EXPECT_EQ(find_config_paths().config_dir, expected);
            EXPECT_EQ(find_home_dir(), std::optional<std::string>(pw->pw_dir));
        }
        // The inner scope has already put HOME back. This second ScopedEnv unsets it, and the same
        // expected path must result.
        ScopedEnv home("HOME", nullptr);
        EXPECT_EQ(find_config_paths().config_dir, expected);
    }
}
