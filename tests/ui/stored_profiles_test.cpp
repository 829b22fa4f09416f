// The device pages' listing of the stored profiles: the folder is listed again only when it
// changed, and in every frame while a change could still hide behind the ticks of its times.

#include "pages/stored_profiles.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "pedals_test_support.hpp"

namespace quarven::testing {
namespace {

using namespace std::chrono_literals;
using Time = StoredProfiles::Time;

Time as_time(const struct timespec& t) { return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec); }

// When a listing of the folder as it is now is settled: its last change (modification or status
// change) plus a tick's margin, 100 ms, or 2 s when the modification time is in whole seconds.
Time settled(const std::filesystem::path& folder) {
    struct stat st {};
    EXPECT_EQ(::stat(folder.c_str(), &st), 0) << folder;
    const Time margin = st.st_mtim.tv_nsec != 0 ? Time(100ms) : Time(2s);
    return std::max(as_time(st.st_mtim), as_time(st.st_ctim)) + margin;
}

class StoredProfilesTest : public ::testing::Test {
protected:
    ProfilesDir dir;
    StoredProfiles listing;

    std::filesystem::path folder() const { return dir.path() / "pedals"; }
    void store(const std::string& name) { write_text_file(dir.file("pedals", name), "x"); }
    std::vector<std::string> names(Time now) { return listing.names(dir.path(), DeviceKind::Pedals, now).names(); }
};

TEST_F(StoredProfilesTest, SettledFolderIsListedOnceUntilItChanges) {
    store("Race");
    const Time later = settled(folder());
    EXPECT_EQ(names(later), std::vector<std::string>{"Race"});
    for (int frame = 1; frame <= 100; ++frame) names(later + frame * 16ms);
    EXPECT_EQ(listing.listings(), 1u);

    // A profile added from outside, and one removed: each shows in the next frame.
    store("Wet");
    EXPECT_EQ(names(settled(folder())).size(), 2u);
    std::filesystem::remove(dir.file("pedals", "Race"));
    EXPECT_EQ(names(settled(folder())), std::vector<std::string>{"Wet"});
    EXPECT_EQ(listing.listings(), 3u);

    // After the program's own Save or Delete the folder is listed again whatever its times say.
    listing.forget();
    names(settled(folder()) + 1s);
    EXPECT_EQ(listing.listings(), 4u);
}

TEST_F(StoredProfilesTest, RecentlyChangedFolderIsListedInEveryFrameUntilItsTimesCannotHideAChange) {
    // A change in the same tick as the listed state would leave the folder's times as they were;
    // so until the folder's last change is a tick older than the last listing, every frame lists.
    store("Race");
    const Time from = settled(folder());
    names(from - 20ms);
    names(from - 10ms);
    names(from);  // the listing before this one was still too close to the change
    EXPECT_EQ(listing.listings(), 3u);
    names(from + 16ms);
    names(from + 60s);
    EXPECT_EQ(listing.listings(), 3u);
}

TEST_F(StoredProfilesTest, TimesInWholeSecondsAreTakenAsCoarse) {
    store("Race");
    struct stat st {};
    ASSERT_EQ(::stat(folder().c_str(), &st), 0);
    // A filesystem without sub-second times (ext3, FAT) gives a modification time in whole seconds.
    const struct timespec whole[2] = {{st.st_atim.tv_sec, 0}, {st.st_mtim.tv_sec, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, folder().c_str(), whole, 0), 0);
    ASSERT_EQ(::stat(folder().c_str(), &st), 0);
    const Time last = std::max(as_time(st.st_mtim), as_time(st.st_ctim));
    EXPECT_EQ(StoredProfiles::settled_from(folder(), last), last + 2s);

    const struct timespec fine[2] = {{st.st_atim.tv_sec, 0}, {st.st_mtim.tv_sec, 123456789}};
    ASSERT_EQ(::utimensat(AT_FDCWD, folder().c_str(), fine, 0), 0);
    ASSERT_EQ(::stat(folder().c_str(), &st), 0);
    if (st.st_mtim.tv_nsec == 0) GTEST_SKIP() << "the temporary directory keeps whole seconds";
    const Time fine_last = std::max(as_time(st.st_mtim), as_time(st.st_ctim));
    EXPECT_EQ(StoredProfiles::settled_from(folder(), fine_last), fine_last + 100ms);
}

// The times of the folder itself, as stat() gives them.
struct FolderTimes {
    Time modified, status_changed;
};
FolderTimes times_of(const std::filesystem::path& folder) {
    struct stat st {};
    EXPECT_EQ(::stat(folder.c_str(), &st), 0) << folder;
    return {as_time(st.st_mtim), as_time(st.st_ctim)};
}

// Sets the folder's modification time to `offset` from the system clock's present, in whole
// seconds plus 123 ms (sub-second times: the 100 ms margin). Its status change time becomes the
// present, as the system sets it on any change.
Time modify_at(const std::filesystem::path& folder, Time offset) {
    const Time now = std::chrono::duration_cast<Time>(std::chrono::system_clock::now().time_since_epoch());
    const auto whole = std::chrono::floor<std::chrono::seconds>(now + offset);
    const struct timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(whole.count()), 123'000'000}};
    EXPECT_EQ(::utimensat(AT_FDCWD, folder.c_str(), times, 0), 0);
    return whole + 123ms;
}

TEST_F(StoredProfilesTest, AFolderDatedAheadOfTheClockIsSettledOnceListed) {
    // Clock skew, or an archive unpacked with its times: a folder modified "in 2286" (beyond what
    // 64-bit nanoseconds hold; ext4 keeps times up to 2446), or an hour from now. Any change moves
    // the folder's times back to the present, so the listing stands until they move.
    store("Race");
    const struct timespec far[2] = {{0, UTIME_OMIT}, {10'000'000'000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, folder().c_str(), far, 0), 0);
    const Time year_2255 = std::chrono::seconds(9'000'000'000);
    EXPECT_LE(StoredProfiles::settled_from(folder(), year_2255).value_or(Time::max()), year_2255);
    EXPECT_EQ(names(year_2255), std::vector<std::string>{"Race"});
    for (int frame = 1; frame <= 100; ++frame) names(year_2255 + frame * 16ms);
    EXPECT_EQ(listing.listings(), 1u);

    // An hour ahead: the status change time (the present) settles as usual, and the modification
    // time is left out while it lies ahead.
    const Time ahead = modify_at(folder(), 1h);
    const Time now = times_of(folder()).status_changed + 100ms;
    ASSERT_GT(ahead, now + 50min);
    EXPECT_EQ(StoredProfiles::settled_from(folder(), now), now);
    EXPECT_EQ(names(now), std::vector<std::string>{"Race"});
    for (int frame = 1; frame <= 100; ++frame) names(now + frame * 16ms);
    EXPECT_EQ(listing.listings(), 2u);

    // Once the clock comes within a tick of that time, it counts like any other: listed in every
    // frame until the listing is a tick past it.
    names(ahead - 50ms);
    names(ahead + 16ms);
    names(ahead + 100ms);
    EXPECT_EQ(listing.listings(), 5u);
    names(ahead + 1s);
    EXPECT_EQ(listing.listings(), 5u);

    // A profile added from outside brings the times back to the present: listed again.
    modify_at(folder(), 1h);
    names(times_of(folder()).status_changed + 100ms);
    store("Wet");
    EXPECT_EQ(names(settled(folder())).size(), 2u);
    EXPECT_EQ(listing.listings(), 7u);
}

TEST_F(StoredProfilesTest, AFolderTimeLessThanATickAheadOfTheClockCountsAsThePresent) {
    // Seen from a clock 10 s behind the present: the status change time lies ahead and is left
    // out, while the modification time, 50 ms ahead, could still be met by a change in its tick:
    // the folder is listed in every frame until a tick past it.
    store("Race");
    const Time modified = modify_at(folder(), -10s);
    const Time now = modified - 50ms;
    ASSERT_GT(times_of(folder()).status_changed, now + 5s);
    EXPECT_EQ(StoredProfiles::settled_from(folder(), now), modified + 100ms);
    names(now);
    names(modified + 16ms);
    names(modified + 100ms);
    EXPECT_EQ(listing.listings(), 3u);
    names(modified + 116ms);
    EXPECT_EQ(listing.listings(), 3u);
}

TEST_F(StoredProfilesTest, MissingFolderAndTheButtonBoxDefaultSlot) {
    EXPECT_TRUE(names(Time{}).empty());
    store("Race");
    EXPECT_EQ(names(settled(folder())), std::vector<std::string>{"Race"});

    // The button box listing creates its folder and the default slot's file, and creates the
    // file again when it is removed from outside.
    const auto box = [&](Time now) { return listing.names(dir.path(), DeviceKind::ButtonBox, now).names(); };
    const std::filesystem::path box_folder = dir.path() / "button_box";
    EXPECT_EQ(box(Time{}), std::vector<std::string>{"255-Default"});
    box(settled(box_folder));
    std::filesystem::remove(dir.file("button_box", "255-Default"));
    EXPECT_EQ(box(settled(box_folder)), std::vector<std::string>{"255-Default"});
    EXPECT_TRUE(std::filesystem::exists(dir.file("button_box", "255-Default")));
}

TEST_F(StoredProfilesTest, AnotherKindOrFolderIsNeverAnsweredFromTheLastListing) {
    store("Race");
    write_text_file(dir.file("handbrake", "Drift"), "x");
    const Time later = settled(dir.path()) + 1h;
    EXPECT_EQ(names(later), std::vector<std::string>{"Race"});
    EXPECT_EQ(listing.names(dir.path(), DeviceKind::Handbrake, later).names(), std::vector<std::string>{"Drift"});
    ProfilesDir other;
    EXPECT_TRUE(listing.names(other.path(), DeviceKind::Pedals, later).empty());
}

}  // namespace
}  // namespace quarven::testing
