#include "config/profile_store.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <system_error>
#include <utility>

#include "config/builtin.hpp"
#include "config/text.hpp"

namespace quarven {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTomlExtension = ".toml";
constexpr std::string_view kDefaultSlotName = "255-Default";
constexpr std::uint8_t kDefaultSlot = 255;

std::string errno_text(int err) { return std::error_code(err, std::generic_category()).message(); }

Error errno_error(int err) { return make_error(errno_text(err)); }

// The store is only ever given the three kinds; anything else is treated as the pedal set.
DeviceKind known_kind(DeviceKind kind) {
    return kind == DeviceKind::Handbrake || kind == DeviceKind::ButtonBox ? kind : DeviceKind::Pedals;
}

std::string_view builtin_text(DeviceKind kind) {
    switch (known_kind(kind)) {
        case DeviceKind::Handbrake: return DEFAULT_HANDBRAKE_PROFILE;
        case DeviceKind::ButtonBox: return DEFAULT_BUTTON_BOX_PROFILE;
        default: return DEFAULT_PEDALS_PROFILE;
    }
}

fs::path kind_dir_path(const fs::path& profiles_dir, DeviceKind kind) {
    return profiles_dir / std::string(profile_kind_dir(kind));
}

bool can_examine(const fs::path& path, struct stat* st = nullptr) {
    struct stat local {};
    return ::stat(path.c_str(), st ? st : &local) == 0;
}

Error invalid_name_error() { return make_error("Profile name must not contain \"/\" or a NUL character"); }
Error empty_name_error() { return make_error("Profile name must not be empty"); }

Error not_regular_error(const struct stat& st) {
    if (S_ISDIR(st.st_mode)) return errno_error(EISDIR);
    return make_error("Not a regular file");
}

// Reads a regular file whole as UTF-8 text. A FIFO or a device is refused without being waited on,
// a file larger than any profile without being read.
Result<std::string> read_regular_text_file(const fs::path& path, const struct stat& examined) {
    if (!S_ISREG(examined.st_mode)) return not_regular_error(examined);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return errno_error(errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        return errno_error(err);
    }
    if (!S_ISREG(st.st_mode)) {  // replaced since it was examined
        ::close(fd);
        return not_regular_error(st);
    }
    if (st.st_size > static_cast<off_t>(MAX_PROFILE_TEXT_SIZE)) {
        ::close(fd);
        return errno_error(EFBIG);
    }
    std::string text;
    if (st.st_size > 0) text.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            text.append(buffer, static_cast<std::size_t>(n));
            if (text.size() > MAX_PROFILE_TEXT_SIZE) {  // grew while being read
                ::close(fd);
                return errno_error(EFBIG);
            }
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            const int err = errno;
            ::close(fd);
            return errno_error(err);
        }
    }
    ::close(fd);
    if (!is_valid_utf8(text)) return make_error("File content is not valid UTF-8");
    return text;
}

// The names of the "<name>.toml" entries of `dir`, in directory order. Entries whose names are
// not UTF-8 are skipped; a failure while listing ends the list.
std::vector<std::string> list_toml_names(const fs::path& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) return names;
    const fs::directory_iterator end;
    while (it != end) {
        const std::string file_name = it->path().filename().native();
        if (file_name.size() >= kTomlExtension.size() && file_name.ends_with(kTomlExtension) &&
            is_valid_utf8(file_name)) {
            names.push_back(strip_toml_extension(file_name));
        }
        it.increment(ec);
        if (ec) break;
    }
    return names;
}

std::vector<std::string> list_button_box_profiles(const fs::path& profiles_dir) {
    const fs::path dir = kind_dir_path(profiles_dir, DeviceKind::ButtonBox);
    if (!can_examine(dir)) {
        std::error_code ignored;
        fs::create_directories(dir, ignored);
    }
    const fs::path default_file = profile_path(profiles_dir, DeviceKind::ButtonBox, kDefaultSlotName);
    if (!can_examine(default_file)) (void)write_file_atomically(default_file, DEFAULT_BUTTON_BOX_PROFILE);

    std::vector<std::pair<std::uint8_t, std::string>> indexed;
    for (std::string& name : list_toml_names(dir)) {
        if (const auto index = button_box_index(name)) indexed.emplace_back(*index, std::move(name));
    }
    std::stable_sort(indexed.begin(), indexed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // The default slot comes first, then the others by slot.
    std::stable_partition(indexed.begin(), indexed.end(), [](const auto& e) { return e.first == kDefaultSlot; });

    std::vector<std::string> names;
    names.reserve(indexed.size());
    for (auto& entry : indexed) names.push_back(std::move(entry.second));
    if (names.empty()) names.emplace_back(DEFAULT_PROFILE_NAME);
    return names;
}

// Longer chains of symbolic links are refused, as the system refuses them when opening a file.
constexpr int kMaxLinkHops = 40;

// The file that a write to `path` replaces: `path` itself, or the file that its chain of
// symbolic links ends at, which need not exist yet (a dangling link gets its target created).
// Only a regular file is replaced: a directory, a device, a FIFO or a socket there is refused
// (a settings file linked to /dev/null must never turn the device into a file). A path that
// cannot be examined is returned as it is; opening beside it reports the reason.
Result<fs::path> file_to_replace(const fs::path& path) {
    fs::path target = path;
    for (int hops = 0; hops <= kMaxLinkHops; ++hops) {
        struct stat st {};
        if (::lstat(target.c_str(), &st) != 0) return target;
        if (!S_ISLNK(st.st_mode)) {
            if (!S_ISREG(st.st_mode)) return not_regular_error(st);
            return target;
        }
        std::error_code ec;
        const fs::path link = fs::read_symlink(target, ec);
        if (ec) return make_error(ec.message());
        target = link.is_absolute() ? link : target.parent_path() / link;
    }
    return errno_error(ELOOP);
}

// Writes all of `text` to `fd`, retrying on short writes and interruptions.
bool write_all(int fd, std::string_view text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

Result<std::string> read_text_file(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return errno_error(errno);
    return read_regular_text_file(path, st);
}

std::string_view profile_kind_dir(DeviceKind kind) {
    switch (known_kind(kind)) {
        case DeviceKind::Handbrake: return "handbrake";
        case DeviceKind::ButtonBox: return "button_box";
        default: return "pedals";
    }
}

fs::path profile_path(const fs::path& profiles_dir, DeviceKind kind, std::string_view name) {
    // Concatenated as text: a name is a single file name, never a path to be resolved.
    std::string file = kind_dir_path(profiles_dir, kind).native();
    file += '/';
    file.append(name);
    file.append(kTomlExtension);
    return fs::path(std::move(file));
}

std::string strip_toml_extension(std::string_view file_name) {
    if (file_name.ends_with(kTomlExtension)) file_name.remove_suffix(kTomlExtension.size());
    return std::string(file_name);
}

std::optional<std::uint8_t> button_box_index(std::string_view name) {
    const std::size_t dash = name.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    std::string_view digits = name.substr(0, dash);
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    unsigned value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
        if (value > 255) return std::nullopt;
    }
    return static_cast<std::uint8_t>(value);
}

bool is_valid_profile_name(std::string_view name) {
    return name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

Result<std::string> read_profile_text(const fs::path& profiles_dir, DeviceKind kind, std::string_view name) {
    kind = known_kind(kind);
    if (!is_valid_profile_name(name)) return std::string(builtin_text(kind));
    // For the pedal set and the handbrake the name stands for the built-in text; for the button
    // box it is an ordinary file name ("255-Default" is the default slot's file).
    if (kind != DeviceKind::ButtonBox && name == DEFAULT_PROFILE_NAME) return std::string(builtin_text(kind));
    const fs::path path = profile_path(profiles_dir, kind, name);
    struct stat st {};
    if (!can_examine(path, &st)) return std::string(builtin_text(kind));
    return read_regular_text_file(path, st);
}

std::vector<std::string> list_profiles(const fs::path& profiles_dir, DeviceKind kind) {
    kind = known_kind(kind);
    if (kind == DeviceKind::ButtonBox) return list_button_box_profiles(profiles_dir);
    std::vector<std::string> names = list_toml_names(kind_dir_path(profiles_dir, kind));
    std::erase(names, std::string(DEFAULT_PROFILE_NAME));
    return names;
}

Result<std::string> save_profile(const fs::path& profiles_dir, DeviceKind kind, std::string_view name,
                                 std::string_view text) {
    kind = known_kind(kind);
    if (name.empty()) return empty_name_error();
    if (!is_valid_profile_name(name)) return invalid_name_error();
    if (kind != DeviceKind::ButtonBox && name == DEFAULT_PROFILE_NAME) {
        return make_error("Cannot overwrite Default Profile");
    }

    const fs::path dir = kind_dir_path(profiles_dir, kind);
    if (!can_examine(dir)) {
        std::error_code ec;
        fs::create_directories(dir, ec);
        if (ec) return make_error(ec.message());
    }

    std::string stored;
    if (kind != DeviceKind::ButtonBox) {
        stored = name;
    } else if (name == DEFAULT_PROFILE_NAME || name == kDefaultSlotName) {
        stored = kDefaultSlotName;
    } else if (button_box_index(name)) {
        stored = name;  // keeps its own slot
    } else {
        // The next slot after the highest one in use (the default slot aside); gaps are not reused.
        unsigned highest = 0;
        for (const std::string& listed : list_button_box_profiles(profiles_dir)) {
            const auto index = button_box_index(listed);
            if (index && *index != kDefaultSlot) highest = std::max<unsigned>(highest, *index);
        }
        if (highest > 253) return make_error("Max profile limit reached");
        stored = std::to_string(highest + 1) + "-" + std::string(name);
    }

    const Result<void> written = write_file_atomically(profile_path(profiles_dir, kind, stored), text);
    if (!written) return make_error(written.error());
    return stored;
}

Result<void> delete_profile(const fs::path& profiles_dir, DeviceKind kind, std::string_view name) {
    kind = known_kind(kind);
    if (name.empty()) return empty_name_error();
    if (!is_valid_profile_name(name)) return invalid_name_error();
    if (name == DEFAULT_PROFILE_NAME || name == kDefaultSlotName) return make_error("Cannot delete Default Profile");
    const fs::path path = profile_path(profiles_dir, kind, name);
    // The entry itself is examined: only when it is missing is there nothing to do.
    struct stat entry {};
    if (::lstat(path.c_str(), &entry) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return {};
        return errno_error(errno);
    }
    if (S_ISLNK(entry.st_mode)) {
        // A link is removed itself, never what it leads to; one that leads to something other
        // than a file (a directory) is refused as that would be. A dangling link is removed.
        struct stat target {};
        if (::stat(path.c_str(), &target) == 0 && !S_ISREG(target.st_mode)) return not_regular_error(target);
    } else if (!S_ISREG(entry.st_mode)) {
        return not_regular_error(entry);  // only files are removed, never a directory
    }
    if (::unlink(path.c_str()) != 0) return errno_error(errno);
    return {};
}

Result<void> write_file_atomically(const fs::path& path, std::string_view text) {
    static std::atomic<unsigned> counter{0};
    // A link stays a link: the file it leads to is the one replaced, and only if it is a file.
    const Result<fs::path> resolved = file_to_replace(path);
    if (!resolved) return make_error(resolved.error());
    const fs::path& target = resolved.value();
    fs::path dir = target.parent_path();
    if (dir.empty()) dir = ".";

    // The temporary file sits beside the file it replaces so that the rename stays within one
    // file system; its name never ends in ".toml", so a listing never shows it.
    fs::path temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = dir / (".quarven-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp");
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd < 0 && errno != EEXIST) return errno_error(errno);
    }
    if (fd < 0) return errno_error(EEXIST);

    const auto fail = [&](int err) -> Result<void> {
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        return errno_error(err);
    };

    if (!write_all(fd, text)) return fail(errno);
    // A file that is replaced keeps its permission bits, as if it had been truncated in place;
    // setuid, setgid and sticky bits are not carried over (a write in place drops them too).
    struct stat existing {};
    if (::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
        (void)::fchmod(fd, existing.st_mode & 0777);
    }
    if (::fsync(fd) != 0) return fail(errno);
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0) return fail(errno);
    if (::rename(temp.c_str(), target.c_str()) != 0) return fail(errno);

    // Make the rename itself durable; a failure here does not undo the write.
    const int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd >= 0) {
        (void)::fsync(dir_fd);
        ::close(dir_fd);
    }
    return {};
}

}  // namespace quarven
