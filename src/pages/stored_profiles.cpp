#include "pages/stored_profiles.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <utility>

#include "config/profile_store.hpp"

namespace quarven {

namespace {

// A file system time as nanoseconds since the epoch. 64 bits of nanoseconds cover the years 1678
// to 2262, while ext4 keeps times up to 2446: seconds outside that range are clamped to its ends
// first, leaving room for the fraction and a margin to be added or taken away without overflow.
// A clamped time lies far from any clock reading, ahead of it or behind it.
StoredProfiles::Time as_time(const struct timespec& t) {
    using std::chrono::seconds;
    using Time = StoredProfiles::Time;
    constexpr std::int64_t kLatest =
        std::chrono::duration_cast<seconds>(Time::max() - StoredProfiles::COARSE_TIMESTAMP_MARGIN).count() - 1;
    constexpr std::int64_t kEarliest =
        std::chrono::duration_cast<seconds>(Time::min() + StoredProfiles::COARSE_TIMESTAMP_MARGIN).count();
    const std::int64_t whole = std::clamp<std::int64_t>(t.tv_sec, kEarliest, kLatest);
    return seconds(whole) + std::chrono::nanoseconds(t.tv_nsec);
}

// The moment from which a listing of a folder with these times cannot miss a later change: its
// last change plus the margin for the ticks its filesystem keeps times in. Times with fractions
// of a second come from a filesystem with sub-second ticks; a modification time in whole seconds
// (FAT keeps it in two-second ticks, while its status change time carries hundredths) gets the
// coarse margin.
//
// A time more than that margin ahead of the clock's `now` (clock skew, an archive unpacked with
// its times) is left out: any change stamps the folder with the present, which differs from it,
// so the folder's times show the change. Once the clock comes within the margin of it, it counts
// like any other. With both times ahead, a listing is settled as soon as it is taken.
StoredProfiles::Time settled_from_times(const struct stat& st, StoredProfiles::Time now) {
    const StoredProfiles::Time margin =
        st.st_mtim.tv_nsec != 0 ? StoredProfiles::FINE_TIMESTAMP_MARGIN : StoredProfiles::COARSE_TIMESTAMP_MARGIN;
    StoredProfiles::Time settled = StoredProfiles::Time::min();
    for (const StoredProfiles::Time changed : {as_time(st.st_mtim), as_time(st.st_ctim)}) {
        if (changed - margin <= now) settled = std::max(settled, changed + margin);
    }
    return settled;
}

std::array<StoredProfiles, 3>& page_listings() {
    static std::array<StoredProfiles, 3> listings;
    return listings;
}

StoredProfiles& page_listing(DeviceKind kind) {
    return page_listings()[std::min<std::size_t>(static_cast<std::size_t>(kind), 2)];
}

}  // namespace

std::optional<StoredProfiles::Time> StoredProfiles::settled_from(const std::filesystem::path& folder, Time now) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) return std::nullopt;
    return settled_from_times(st, now);
}

ProfileNames StoredProfiles::names(const std::filesystem::path& profiles_dir, DeviceKind kind, Time now) {
    const std::filesystem::path folder = profiles_dir / std::string(profile_kind_dir(kind));
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) {
        // No folder to watch (yet): listing it costs next to nothing, and for the button box it
        // creates the folder.
        listed_.reset();
        ++listings_;
        return ProfileNames(list_profiles(profiles_dir, kind));
    }
    const FolderStamp stamp{st.st_dev, st.st_ino, as_time(st.st_mtim), as_time(st.st_ctim)};
    if (listed_ && listed_->kind == kind && listed_->profiles_dir == profiles_dir && listed_->stamp == stamp &&
        listed_->listed_at >= settled_from_times(st, now)) {
        return listed_->names;
    }
    ++listings_;
    listed_ = Listing{profiles_dir, kind, stamp, now, ProfileNames(list_profiles(profiles_dir, kind))};
    return listed_->names;
}

ProfileNames StoredProfiles::names(const std::filesystem::path& profiles_dir, DeviceKind kind) {
    const Time now = std::chrono::duration_cast<Time>(std::chrono::system_clock::now().time_since_epoch());
    return names(profiles_dir, kind, now);
}

ProfileNames stored_profile_names(const std::filesystem::path& profiles_dir, DeviceKind kind) {
    return page_listing(kind).names(profiles_dir, kind);
}

void forget_stored_profile_names(DeviceKind kind) { page_listing(kind).forget(); }

}  // namespace quarven
