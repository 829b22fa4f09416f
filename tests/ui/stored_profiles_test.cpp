// The device pages' listing of the stored profiles: the folder is listed again only when it
// changed, and at once while a change could still hide behind a coarse timestamp.

#include "pages/stored_profiles.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "pedals_test_support.hpp"

namespace quarven::testing {
namespace {

using namespace std::chrono_literals;
using Time = StoredProfiles::Time;

Time as_time(const struct timespec& t) { return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec); }

// The folder's latest change time (its modification or status change time): a listing taken two
// seconds after it is settled. With `earliest`, the earlier of the two.
Time last_change(const std::filesystem::path& folder, bool earliest = false) {
    struct stat st {};
    EXPECT_EQ(::stat(folder.c_str(), &st), 0);
    const Time modified = as_time(st.st_mtim), status_changed = as_time(st.st_ctim);
    return earliest ? std::min(modified, status_changed) : std::max(modified, status_changed);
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
    const Time settled = last_change(folder()) + 3s;
    EXPECT_EQ(names(settled), std::vector<std::string>{"Race"});
    for (int frame = 1; frame <= 100; ++frame) names(settled + frame * 16ms);
    EXPECT_EQ(listing.listings(), 1u);

    // A profile added from outside, and one removed: each shows in the next frame.
    store("Wet");
    EXPECT_EQ(names(last_change(folder()) + 3s).size(), 2u);
    std::filesystem::remove(dir.file("pedals", "Race"));
    EXPECT_EQ(names(last_change(folder()) + 3s), std::vector<std::string>{"Wet"});
    EXPECT_EQ(listing.listings(), 3u);

    // After the program's own Save or Delete the folder is listed again whatever its times say.
    listing.forget();
    names(last_change(folder()) + 4s);
    EXPECT_EQ(listing.listings(), 4u);
}

TEST_F(StoredProfilesTest, RecentlyChangedFolderIsListedInEveryFrameUntilItsTimesCannotHideAChange) {
    // On a filesystem that keeps times in whole seconds (or ticks of two), a change in the same
    // tick as the listed state would leave the folder's times as they were; so while the folder
    // changed less than two seconds before the last listing, every frame lists it.
    store("Race");
    const Time changed = last_change(folder(), true);
    names(changed);
    names(changed + 500ms);
    names(changed + 1900ms);
    EXPECT_EQ(listing.listings(), 3u);
    names(changed + 2100ms);  // the listing before this one was still within the two seconds
    EXPECT_EQ(listing.listings(), 4u);
    names(changed + 2200ms);
    names(changed + 60s);
    EXPECT_EQ(listing.listings(), 4u);
}

TEST_F(StoredProfilesTest, MissingFolderAndTheButtonBoxDefaultSlot) {
    EXPECT_TRUE(names(Time{}).empty());
    store("Race");
    EXPECT_EQ(names(last_change(folder()) + 3s), std::vector<std::string>{"Race"});

    // The button box listing creates its folder and the default slot's file, and creates the
    // file again when it is removed from outside.
    const auto box = [&](Time now) { return listing.names(dir.path(), DeviceKind::ButtonBox, now).names(); };
    const std::filesystem::path box_folder = dir.path() / "button_box";
    EXPECT_EQ(box(Time{}), std::vector<std::string>{"255-Default"});
    box(last_change(box_folder) + 3s);
    std::filesystem::remove(dir.file("button_box", "255-Default"));
    EXPECT_EQ(box(last_change(box_folder) + 3s), std::vector<std::string>{"255-Default"});
    EXPECT_TRUE(std::filesystem::exists(dir.file("button_box", "255-Default")));
}

TEST_F(StoredProfilesTest, AnotherKindOrFolderIsNeverAnsweredFromTheLastListing) {
    store("Race");
    write_text_file(dir.file("handbrake", "Drift"), "x");
    const Time later = last_change(dir.path()) + 1h;
    EXPECT_EQ(names(later), std::vector<std::string>{"Race"});
    EXPECT_EQ(listing.names(dir.path(), DeviceKind::Handbrake, later).names(), std::vector<std::string>{"Drift"});
    ProfilesDir other;
    EXPECT_TRUE(listing.names(other.path(), DeviceKind::Pedals, later).empty());
}

}  // namespace
}  // namespace quarven::testing
