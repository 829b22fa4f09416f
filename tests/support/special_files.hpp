#pragma once
// Save targets that are not regular files (a character device, a FIFO) for the tests of the
// atomic rewrite, and the identity by which a test sees that such a target was left alone.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <ostream>

namespace quarven::testing {

enum class SpecialFile { CharDevice, Fifo };

// Makes `path` a character device with /dev/null's number (1:3) or a FIFO. False when the system
// refuses; making a device needs root.
bool make_special_file(const std::filesystem::path& path, SpecialFile kind);

// What `path` itself is (links are not followed): equal before and after means untouched.
struct FileIdentity {
    mode_t mode = 0;
    dev_t rdev = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};
std::optional<FileIdentity> identity_of(const std::filesystem::path& path);
void PrintTo(const FileIdentity& identity, std::ostream* out);

}  // namespace quarven::testing
