/*
 * Creates FIFO or character-device targets with the POSIX calls, and reads a path's own mode,
 * device number and inode with lstat, so a test can compare them before and after a save.
 */
#include "special_files.hpp"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <ios>

namespace quarven::testing {

bool make_special_file(const std::filesystem::path& path, SpecialFile kind) {
    if (kind == SpecialFile::Fifo) return ::mkfifo(path.c_str(), 0666) == 0;
    // Any kind other than Fifo becomes the 1:3 character device.
    return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
}

std::optional<FileIdentity> identity_of(const std::filesystem::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
    return FileIdentity{st.st_mode, st.st_rdev, st.st_ino};
}

void PrintTo(const FileIdentity& identity, std::ostream* out) {
    *out << "mode " << std::oct << identity.mode << std::dec << ", device " << major(identity.rdev) << ":"
         << minor(identity.rdev) << ", inode " << identity.inode;
}

}  // namespace quarven::testing
