#pragma once
// The stored profile names that the device pages show in every frame. A kind's folder is listed
// again only when it changed since the last listing, so a frame costs one stat() of the folder
// however many profiles it holds.
//
// "Changed" is read from the folder's identity and its change times (modification and status
// change). Filesystems keep those times in ticks: the kernel's clock tick or exFAT's 10 ms where
// the times carry fractions of a second, whole seconds or FAT's two seconds where they do not.
// A change made in the same tick as the listed state would leave the times as they were, so
// while the folder's last change is less than a tick (with a wide margin: 100 ms, or 2 s without
// fractions) older than the last listing, every frame lists it again. The drop-down therefore
// shows the folder as it is now within a frame of any change, made by the program or outside it.
// A time further ahead of the clock than that margin (clock skew, an archive unpacked with its
// times) cannot be met by a change, which stamps the present: it is left out, and such a folder
// is settled once listed.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "config/records.hpp"
#include "widgets/toolbar.hpp"

namespace quarven {

// The stored names of one kind, as `list_profiles` gives them (the button box listing also
// creates the folder and its "255-Default.toml" when they are missing).
class StoredProfiles {
public:
    using Time = std::chrono::nanoseconds;  // since the epoch of the system clock

    // How long after its last change a folder may still change without its times moving: for
    // times with fractions of a second, and for times in whole seconds.
    static constexpr Time FINE_TIMESTAMP_MARGIN = std::chrono::milliseconds(100);
    static constexpr Time COARSE_TIMESTAMP_MARGIN = std::chrono::seconds(2);

    // From when on a listing of `folder` as it is now stays true until its times move, seen from
    // the system clock's time `now` (absent when the folder cannot be examined).
    static std::optional<Time> settled_from(const std::filesystem::path& folder, Time now);

    // The names of `kind` under `profiles_dir`; `now` is the system clock's time.
    ProfileNames names(const std::filesystem::path& profiles_dir, DeviceKind kind, Time now);
    ProfileNames names(const std::filesystem::path& profiles_dir, DeviceKind kind);

    // The next call lists the folder again (after the program's own Save or Delete).
    void forget() { listed_.reset(); }

    // How many times the folder was listed: for tests.
    std::uint64_t listings() const { return listings_; }

private:
    struct FolderStamp {
        dev_t device = 0;
        ino_t inode = 0;
        Time modified{};
        Time status_changed{};
        bool operator==(const FolderStamp&) const = default;
    };
    struct Listing {
        std::filesystem::path profiles_dir;
        DeviceKind kind = DeviceKind::Pedals;
        FolderStamp stamp;
        Time listed_at{};
        ProfileNames names;
    };

    std::optional<Listing> listed_;
    std::uint64_t listings_ = 0;
};

// The device pages' listing of each kind (UI thread only).
ProfileNames stored_profile_names(const std::filesystem::path& profiles_dir, DeviceKind kind);
// After the program itself saved or deleted a profile of `kind`: listed again in the next frame.
void forget_stored_profile_names(DeviceKind kind);

}  // namespace quarven
