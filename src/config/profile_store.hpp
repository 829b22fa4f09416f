#pragma once
// Named profiles: one TOML file per profile, one directory per device kind under the profiles
// directory. The store moves texts; it keeps no state and takes no lock.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/records.hpp"
#include "config/result.hpp"

namespace quarven {

// Directory name of each kind: "pedals", "handbrake", "button_box".
std::string_view profile_kind_dir(DeviceKind kind);

// <profiles_dir>/<kind dir>/<name>.toml (".toml" appended even when the name ends in it).
// The name is appended as text, never joined as a path.
std::filesystem::path profile_path(const std::filesystem::path& profiles_dir, DeviceKind kind, std::string_view name);

// Removes one trailing ".toml".
std::string strip_toml_extension(std::string_view file_name);

// The memory slot a button box profile name carries: the part before its first "-", an optional
// "+" and one or more ASCII digits, 0 to 255. Shared by the store, the profile table and the
// button box page.
std::optional<std::uint8_t> button_box_index(std::string_view name);

// A name with "/" or a NUL byte is refused by every operation. Saving and deleting also refuse an
// empty name, before anything touches the disk.
bool is_valid_profile_name(std::string_view name);

// The largest profile text that is read; a profile is a few hundred bytes, and a larger file
// (even a sparse one of terabytes) is refused with "File too large" before it is read.
inline constexpr std::size_t MAX_PROFILE_TEXT_SIZE = 1024 * 1024;

// Reads a regular file whole as UTF-8 text, at most MAX_PROFILE_TEXT_SIZE bytes; a FIFO or a device
// is refused without being waited on. Used for profiles and "Settings.toml".
Result<std::string> read_text_file(const std::filesystem::path& path);

Result<std::string> read_profile_text(const std::filesystem::path& profiles_dir, DeviceKind kind,
                                      std::string_view name);
std::vector<std::string> list_profiles(const std::filesystem::path& profiles_dir, DeviceKind kind);
Result<std::string> save_profile(const std::filesystem::path& profiles_dir, DeviceKind kind, std::string_view name,
                                 std::string_view text);
Result<void> delete_profile(const std::filesystem::path& profiles_dir, DeviceKind kind, std::string_view name);

// Writes the file atomically (temporary file in the same directory, flushed, renamed over the
// target), mode 0666 before the umask; a replaced file keeps its 0777 permission bits. A symbolic
// link stays one: the file it leads to is written, in that file's directory, and created when
// missing. Only a regular file is replaced: when the target, after its links, is a directory, a
// device, a FIFO or a socket, the write is refused ("Is a directory", "Not a regular file") and
// the target stays as it was. Used for profiles and "Settings.toml".
Result<void> write_file_atomically(const std::filesystem::path& path, std::string_view text);

}  // namespace quarven
