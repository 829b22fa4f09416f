/*
 * Tests the profile store on a real file system. It covers how names map to paths and which names
 * are refused. It covers how listings are built and ordered, and how a button box save picks a
 * slot number. It covers how saves, reads and deletes treat links, directories, FIFOs, devices,
 * permission bits and oversized files. Each fixture test works in its own TempDir with profiles
 * under "profiles/<kind dir>". The tests compare directory contents and file identities before and
 * after each call, which shows that a refused or failed call changed nothing and left no temporary
 * file. Errors are compared by the system's own message text.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <vector>

#include "config/builtin.hpp"
#include "config/profile_store.hpp"
#include "special_files.hpp"
#include "text_files.hpp"

using namespace quarven;
using namespace std::string_view_literals;
using quarven::testing::entries;
using quarven::testing::identity_of;
using quarven::testing::make_special_file;
using quarven::testing::read_text;
using quarven::testing::SpecialFile;
using quarven::testing::TempDir;
using quarven::testing::write_text;
namespace fs = std::filesystem;

namespace {

class ProfileStore : public ::testing::Test {
protected:
    // The profiles root. Tests create it only through put or the store itself, so "nothing was
    // created" can be checked.
    fs::path profiles() const { return tmp_.path() / "profiles"; }
    // The kind's directory name comes from profile_kind_dir, so paths here follow the store's own
    // naming.
    fs::path kind_dir(DeviceKind kind) const { return profiles() / std::string(profile_kind_dir(kind)); }
    // The default text "x" is for files whose content does not matter, such as when only their
    // names are listed.
    void put(DeviceKind kind, const std::string& file, std::string_view text = "x") {
        write_text(kind_dir(kind) / file, text);
    }
    // Every path under the temporary directory, made relative to it and found recursively. An
    // empty set shows that not even the profiles directory was made.
    std::set<std::string> tree() const {
        std::set<std::string> all;
        for (const auto& e : fs::recursive_directory_iterator(tmp_.path())) {
            all.insert(fs::relative(e.path(), tmp_.path()).string());
        }
        return all;
    }

    TempDir tmp_;
};

// Masks with 07777, which keeps the permission bits and the setuid, setgid and sticky bits and
// drops the file type bits. A failed stat is reported as a test failure, and the zeroed struct
// still gives 0.
mode_t mode_of(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
}

}  // namespace

TEST(ProfileNames, PathsAndExtensions) {
    EXPECT_EQ(profile_kind_dir(DeviceKind::Pedals), "pedals");
    EXPECT_EQ(profile_kind_dir(DeviceKind::Handbrake), "handbrake");
    EXPECT_EQ(profile_kind_dir(DeviceKind::ButtonBox), "button_box");
    EXPECT_EQ(profile_path("/p", DeviceKind::Pedals, "Race"), fs::path("/p/pedals/Race.toml"));
    // A name that already ends in ".toml" still gets the extension appended.
    EXPECT_EQ(profile_path("profiles", DeviceKind::ButtonBox, "a.toml"), fs::path("profiles/button_box/a.toml.toml"));
    // An empty name maps to the hidden file ".toml". Save and delete refuse it further down.
    EXPECT_EQ(profile_path("/p", DeviceKind::Handbrake, ""), fs::path("/p/handbrake/.toml"));
    // Concatenated, never joined: an absolute-looking name does not replace the base.
    EXPECT_EQ(profile_path("/p", DeviceKind::Pedals, "/etc/x").native(), "/p/pedals//etc/x.toml");

    struct Strip {
        std::string_view in, out;
    };
    // Only one lowercase ".toml" at the very end is removed. "a.toml.toml" becomes "a.toml", while
    // "a.TOML" and a bare "toml" stay as they are.
    for (const Strip& s : {Strip{"a.toml", "a"}, Strip{"a.toml.toml", "a.toml"}, Strip{".toml", ""}, Strip{"a", "a"},
                           Strip{"a.TOML", "a.TOML"}, Strip{"toml", "toml"}, Strip{"", ""}}) {
        EXPECT_EQ(strip_toml_extension(s.in), s.out) << s.in;
    }
}

TEST(ProfileNames, ButtonBoxIndex) {
    struct Case {
        std::string_view name;
        std::optional<int> index;
    };
    // An index is the decimal digits before the first '-', with at most one leading '+' and any
    // number of leading zeros, in the range 0 to 255. For example, "007-Fog" gives 7,
    // "0000000000000000000009-x" gives 9, "12-" gives 12 and "1-a-b" gives 1. A minus sign, a
    // space, two plus signs, non-ASCII bytes, a value above 255, no dash at all and an overlong
    // run of digits all give no index.
    const Case cases[] = {
        {"3-Blue", 3},
        {"255-Default", 255},
        {"0-x", 0},
        {"007-Fog", 7},
        {"+7-Night", 7},
        {"12-", 12},
        {"1-a-b", 1},
        {"0000000000000000000009-x", 9},
        {"256-Dusk", {}},
        {"Race", {}},
        {"x-Gold", {}},
        {"-5-x", {}},
        {"+-x", {}},
        {"++7-x", {}},
        {" 7-x", {}},
        {"7 -x", {}},
        {"-7-x", {}},
        {"1000-x", {}},
        {"99999999999999999999-x", {}},
        {"\xD9\xA3-x", {}},
        {"", {}},
        {"42", {}},
    };
    for (const Case& c : cases) {
        const auto got = button_box_index(c.name);
        if (c.index) {
            // ASSERT ends the test at the first case that should have an index but has none, so
            // *got is never read when empty.
            ASSERT_TRUE(got.has_value()) << c.name;
            EXPECT_EQ(*got, *c.index) << c.name;
        } else {
            EXPECT_FALSE(got.has_value()) << c.name;
        }
    }
}

TEST(ProfileNames, NameRule) {
    // This rule rejects only '/' and NUL. The empty name, ".." and a backslash pass it, and the
    // empty name is refused later by save and delete with their own message.
    EXPECT_TRUE(is_valid_profile_name("Race"));
    EXPECT_TRUE(is_valid_profile_name(""));
    EXPECT_TRUE(is_valid_profile_name(".."));
    EXPECT_TRUE(is_valid_profile_name("a\\b"));
    EXPECT_FALSE(is_valid_profile_name("a/b"));
    EXPECT_FALSE(is_valid_profile_name("../x"));
    EXPECT_FALSE(is_valid_profile_name("/abs"));
    // The sv literal keeps the embedded NUL, which a plain char pointer would stop at.
    EXPECT_FALSE(is_valid_profile_name("x\0y"sv));
    EXPECT_FALSE(is_valid_profile_name("trailing\0"sv));
}

TEST_F(ProfileStore, RefusedNamesTouchNothing) {
    // Slashes, NUL bytes and the empty name are each tried with both save and delete, for every
    // kind.
    const std::string_view bad[] = {"../x", "a/b", "/tmp/evil", "x\0y"sv, "\0"sv, "../../pedals/Race", ""};
    for (const DeviceKind kind : {DeviceKind::Pedals, DeviceKind::Handbrake, DeviceKind::ButtonBox}) {
        for (const std::string_view name : bad) {
            EXPECT_FALSE(save_profile(profiles(), kind, name, "text").ok());
            EXPECT_FALSE(delete_profile(profiles(), kind, name).ok());
        }
    }
    // No refused call created anything, not even the profiles directory.
    EXPECT_TRUE(tree().empty());

    // Reading treats such a name as a missing file: the built-in text, even when a file of that
    // name would resolve.
    put(DeviceKind::Pedals, "x.toml", "[x]\n");
    write_text(tmp_.path() / "x.toml", "[outside]\n");
    EXPECT_EQ(read_profile_text(profiles(), DeviceKind::Pedals, "../x").value(), DEFAULT_PEDALS_PROFILE);
    // From the handbrake directory, "../pedals/x" would reach the pedal file written above. The
    // handbrake's built-in text comes back instead.
    EXPECT_EQ(read_profile_text(profiles(), DeviceKind::Handbrake, "../pedals/x").value(), DEFAULT_HANDBRAKE_PROFILE);
    EXPECT_EQ(read_profile_text(profiles(), DeviceKind::Pedals, "x\0"sv).value(), DEFAULT_PEDALS_PROFILE);

    // An empty name is refused even where a file ".toml" is there to be removed or numbered.
    for (const DeviceKind kind : {DeviceKind::Pedals, DeviceKind::Handbrake, DeviceKind::ButtonBox}) {
        // The file an empty name would map to.
        put(kind, ".toml", "kept");
        const auto before = entries(kind_dir(kind));
        const auto deleted = delete_profile(profiles(), kind, "");
        ASSERT_FALSE(deleted.ok());
        EXPECT_EQ(deleted.error(), "Profile name must not be empty");
        const auto saved = save_profile(profiles(), kind, "", "new");
        ASSERT_FALSE(saved.ok());
        EXPECT_EQ(saved.error(), "Profile name must not be empty");
        EXPECT_EQ(read_text(kind_dir(kind) / ".toml"), "kept");
        // The directory listing is unchanged, so the button box save did not create its default
        // slot either.
        EXPECT_EQ(entries(kind_dir(kind)), before) << profile_kind_dir(kind);
    }
}

TEST_F(ProfileStore, PedalListingSkipsNonProfilesAndMapsNamesBackToFiles) {
    // Unlike the button box listing further down, listing an absent pedal directory creates
    // nothing.
    EXPECT_TRUE(list_profiles(profiles(), DeviceKind::Pedals).empty());
    EXPECT_FALSE(fs::exists(kind_dir(DeviceKind::Pedals))) << "listing never creates the pedals directory";

    // Of these, only "Race", "" (from ".toml") and "Sprint.toml" are listed, plus "folder" below.
    // "Default Profile", names without a ".toml" end, the name with byte 0xFF and the dotted
    // ".tmp" file are left out.
    for (const char* f : {"Race.toml", "Default Profile.toml", "notes.txt", ".toml", "Sprint.toml.toml", "toml",
                          "bad\xFF.toml", ".quarven-1-2.tmp"}) {
        put(DeviceKind::Pedals, f, "[x]\n");
    }
    fs::create_directories(kind_dir(DeviceKind::Pedals) / "folder.toml");  // entry types are not looked at
    const auto listed = list_profiles(profiles(), DeviceKind::Pedals);
    // A multiset, so a duplicate would show up and the listing's order does not matter.
    EXPECT_EQ(std::multiset<std::string>(listed.begin(), listed.end()),
              (std::multiset<std::string>{"Race", "", "Sprint.toml", "folder"}));

    // Every listed name reads, and deletes, its own file.
    put(DeviceKind::Pedals, "Sprint.toml.toml", "sprint text");
    EXPECT_EQ(read_profile_text(profiles(), DeviceKind::Pedals, "Sprint.toml").value(), "sprint text");
    EXPECT_TRUE(delete_profile(profiles(), DeviceKind::Pedals, "Sprint.toml").ok());
    EXPECT_FALSE(fs::exists(kind_dir(DeviceKind::Pedals) / "Sprint.toml.toml"));
    // "Sprint" itself has no file, so it reads as the built-in profile.
    EXPECT_EQ(read_profile_text(profiles(), DeviceKind::Pedals, "Sprint").value(), DEFAULT_PEDALS_PROFILE);
}

TEST_F(ProfileStore, ButtonBoxListingCreatesTheDefaultSlot) {
    // On an empty tree, listing the button box kind creates its directory and the 255-Default file
    // with the built-in text, and lists that file.
    const auto listed = list_profiles(profiles(), DeviceKind::ButtonBox);
    EXPECT_EQ(listed, std::vector<std::string>{"255-Default"});
    const fs::path def = kind_dir(DeviceKind::ButtonBox) / "255-Default.toml";
    EXPECT_EQ(read_text(def), DEFAULT_BUTTON_BOX_PROFILE);
    EXPECT_EQ(mode_of(def), 0644u);  // 0666 under the tests' umask 022
    EXPECT_EQ(mode_of(kind_dir(DeviceKind::ButtonBox)), 0755u);
    EXPECT_EQ(entries(kind_dir(DeviceKind::ButtonBox)), std::set<std::string>{"255-Default.toml"});

    // An existing default file is left as it is.
    write_text(def, "mine");
    // The return value is discarded; only the side effect on the existing default file matters
    // here.
    list_profiles(profiles(), DeviceKind::ButtonBox);
    EXPECT_EQ(read_text(def), "mine");
}

TEST_F(ProfileStore, ButtonBoxListingOrder) {
    // Only names with a valid index and a ".toml" end are listed. "Race", "x-Gold", "256-Dusk" and
    // "2-notes.txt" drop out, leaving six.
    for (const char* f : {"3-Blue.toml", "255-Default.toml", "1-Red.toml", "Race.toml", "x-Gold.toml", "256-Dusk.toml",
                          "+7-Night.toml", "007-Fog.toml", "2-notes.txt", "255-Other.toml"}) {
        put(DeviceKind::ButtonBox, f);
    }
    const auto listed = list_profiles(profiles(), DeviceKind::ButtonBox);
    ASSERT_EQ(listed.size(), 6u);
    // Slot 255 first (two files share it here, in directory order), then by slot.
    EXPECT_EQ((std::set<std::string>{listed[0], listed[1]}), (std::set<std::string>{"255-Default", "255-Other"}));
    EXPECT_EQ(listed[2], "1-Red");
    EXPECT_EQ(listed[3], "3-Blue");
    // Equal slots keep the directory order, which the test cannot know; both are there.
    EXPECT_EQ((std::set<std::string>{listed[4], listed[5]}), (std::set<std::string>{"+7-Night", "007-Fog"}));
}

TEST_F(ProfileStore, ButtonBoxListingWhenNothingCanBeCreated) {
    write_text(profiles(), "a file where the profiles directory belongs");
    // With the profiles path taken by a plain file, nothing can be created. The button box listing
    // then gives just "Default Profile", and other kinds give an empty list.
    EXPECT_EQ(list_profiles(profiles(), DeviceKind::ButtonBox), std::vector<std::string>{"Default Profile"});
    EXPECT_TRUE(list_profiles(profiles(), DeviceKind::Handbrake).empty());
}

TEST_F(ProfileStore, ButtonBoxSaveNumbering) {
    struct Case {
        std::vector<std::string> present;
        std::string name;
        std::string stored;  // empty: "Max profile limit reached"
    };
    // A name without an index gets the highest index present below 255 plus one; 255 itself does
    // not count. For example, {1, 5, 255} gives "6-Race". At 254 the limit is reached, even though
    // lower slots are free. A name that already has an index is stored as typed. "Default Profile"
    // becomes "255-Default", and "-dash" has no index, so it becomes "10--dash".
    const Case cases[] = {
        {{}, "Race", "1-Race"},
        {{"1-Red", "5-Blue", "255-Default"}, "Race", "6-Race"},
        {{"1-Red", "254-Gold"}, "Race", ""},
        {{"253-Gold"}, "Race", "254-Race"},
        {{"3-Blue", "notes"}, "3-Other", "3-Other"},  // an indexed name keeps its slot
        {{"7-Night"}, "007-Fog", "007-Fog"},
        {{"254-Gold"}, "12-Red", "12-Red"},  // no new index needed
        {{"4-A"}, "Default Profile", "255-Default"},
        {{"4-A"}, "255-Default", "255-Default"},
        {{"9-x"}, "-dash", "10--dash"},
    };
    for (const Case& c : cases) {
        // A TempDir per case keeps one case's files from counting in the next.
        TempDir dir;
        const fs::path p = dir.path() / "profiles";
        for (const std::string& f : c.present) write_text(p / "button_box" / (f + ".toml"), "x");
        const auto saved = save_profile(p, DeviceKind::ButtonBox, c.name, "new text");
        if (c.stored.empty()) {
            ASSERT_FALSE(saved.ok()) << c.name;
            EXPECT_EQ(saved.error(), "Max profile limit reached");
            EXPECT_EQ(entries(p / "button_box").size(), c.present.size() + 1) << "only 255-Default was added";
        } else {
            ASSERT_TRUE(saved.ok()) << c.name << ": " << saved.error();
            EXPECT_EQ(saved.value(), c.stored);
            EXPECT_EQ(read_text(p / "button_box" / (c.stored + ".toml")), "new text");
        }
    }
}

TEST_F(ProfileStore, GapsAreNotReusedAndDefaultNameStaysBuiltIn) {
    put(DeviceKind::ButtonBox, "1-A.toml");
    put(DeviceKind::ButtonBox, "4-B.toml");
    // With slots 1 and 4 taken, the next is 5; slots 2 and 3 are not filled.
    EXPECT_EQ(save_profile(profiles(), DeviceKind::ButtonBox, "C", "c").value(), "5-C");
    ASSERT_TRUE(delete_profile(profiles(), DeviceKind::ButtonBox, "5-C").ok());
    // With 5 deleted, the highest is again 4, so 5 is handed out a second time.
    EXPECT_EQ(save_profile(profiles(), DeviceKind::ButtonBox, "D", "d").value(), "5-D");

    // Saving "Default Profile" writes the default slot; reading the name "Default Profile" still
    // gives the built-in text, until a file of that very name exists.
    EXPECT_EQ(save_profile(profiles(), DeviceKind::ButtonBox, "Default Profile", "slot 255").value(), "255-Default");
    EXPECT_EQ(read_text(kind_dir(DeviceKind::ButtonBox) / "255-Default.toml"), "slot 255");
    EXPECT_EQ(read_profile_text(profiles(), DeviceKind::ButtonBox, "Default Profile").value(),
              DEFAULT_BUTTON_BOX_PROFILE);
    put(DeviceKind::ButtonBox, "Default Profile.toml", "named file");
    EXPECT_EQ(read_profile_text(profiles(), DeviceKind::ButtonBox, "Default Profile").value(), "named file");
    // The default slot file stays reachable under its own name.
    EXPECT_EQ(read_profile_text(profiles(), DeviceKind::ButtonBox, "255-Default").value(), "slot 255");
}

TEST_F(ProfileStore, DefaultProfileRules) {
    for (const DeviceKind kind : {DeviceKind::Pedals, DeviceKind::Handbrake}) {
        // Pedals and handbrake refuse to save "Default Profile", and the refusal comes before any
        // directory is made.
        const auto saved = save_profile(profiles(), kind, "Default Profile", "x");
        ASSERT_FALSE(saved.ok());
        EXPECT_EQ(saved.error(), "Cannot overwrite Default Profile");
    }
    EXPECT_FALSE(fs::exists(profiles())) << "refused before any directory is created";

    // The pedal set's and the handbrake's "Default Profile" never consult a file.
    put(DeviceKind::Pedals, "Default Profile.toml", "file");
    EXPECT_EQ(read_profile_text(profiles(), DeviceKind::Pedals, "Default Profile").value(), DEFAULT_PEDALS_PROFILE);

    // For the handbrake, "255-Default" is an ordinary name and saves under it.
    EXPECT_EQ(save_profile(profiles(), DeviceKind::Handbrake, "255-Default", "hb").value(), "255-Default");
    for (const DeviceKind kind : {DeviceKind::Pedals, DeviceKind::Handbrake, DeviceKind::ButtonBox}) {
        for (const char* name : {"Default Profile", "255-Default"}) {
            // Both names are refused by delete for every kind, including the handbrake file just
            // saved.
            const auto deleted = delete_profile(profiles(), kind, name);
            ASSERT_FALSE(deleted.ok());
            EXPECT_EQ(deleted.error(), "Cannot delete Default Profile");
        }
    }
    // The refused delete left the file in place.
    EXPECT_TRUE(fs::exists(kind_dir(DeviceKind::Handbrake) / "255-Default.toml"));
}

TEST_F(ProfileStore, SaveCreatesDirectoriesAndFilesWithTheirModes) {
    const auto saved = save_profile(profiles(), DeviceKind::Pedals, "Race", "race text");
    ASSERT_TRUE(saved.ok()) << saved.error();
    EXPECT_EQ(saved.value(), "Race");
    const fs::path file = kind_dir(DeviceKind::Pedals) / "Race.toml";
    EXPECT_EQ(read_text(file), "race text");
    // The file gets 0644 and the directories 0755 under the tests' umask 022.
    EXPECT_EQ(mode_of(file), 0644u);
    EXPECT_EQ(mode_of(profiles()), 0755u);
    EXPECT_EQ(mode_of(kind_dir(DeviceKind::Pedals)), 0755u);

    // Overwriting replaces the text whole and keeps the file's own mode; no temporary remains.
    ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
    ASSERT_TRUE(save_profile(profiles(), DeviceKind::Pedals, "Race", "short").ok());
    EXPECT_EQ(read_text(file), "short");
    // The existing file's 0600 mode is kept, not reset to 0644.
    EXPECT_EQ(mode_of(file), 0600u);
    // No temporary file is left beside the profile.
    EXPECT_EQ(entries(kind_dir(DeviceKind::Pedals)), std::set<std::string>{"Race.toml"});

    // Names are stored as typed, ".toml" included.
    EXPECT_EQ(save_profile(profiles(), DeviceKind::Pedals, "race.toml", "t").value(), "race.toml");
    EXPECT_TRUE(fs::exists(kind_dir(DeviceKind::Pedals) / "race.toml.toml"));
    const auto listed = list_profiles(profiles(), DeviceKind::Pedals);
    // The listing maps "race.toml.toml" back to "race.toml", next to "Race".
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), (std::set<std::string>{"Race", "race.toml"}));
}

TEST_F(ProfileStore, FailedWritesLeaveTheOldFileAndNoTemporary) {
    ASSERT_TRUE(save_profile(profiles(), DeviceKind::Pedals, "Race", "old").ok());
    const fs::path dir = kind_dir(DeviceKind::Pedals);

    // A directory where the profile's file belongs: the rename fails, the directory stays.
    fs::create_directories(dir / "Busy.toml" / "inside");
    const auto busy = save_profile(profiles(), DeviceKind::Pedals, "Busy", "new");
    ASSERT_FALSE(busy.ok());
    EXPECT_EQ(busy.error(), "Is a directory");
    EXPECT_TRUE(fs::is_directory(dir / "Busy.toml" / "inside"));

    // The write itself fails (file size limit): the old text is untouched.
    struct rlimit old_limit {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    struct sigaction ignore {
    }, old_action{};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &old_action), 0);
    struct rlimit small = old_limit;
    small.rlim_cur = 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const auto too_big = save_profile(profiles(), DeviceKind::Pedals, "Race", std::string(64 * 1024, 'x'));
    // The limit and the handler are put back before the result is asserted on, so a failing ASSERT
    // cannot leave them in force.
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &old_limit), 0);
    ASSERT_EQ(::sigaction(SIGXFSZ, &old_action, nullptr), 0);
    ASSERT_FALSE(too_big.ok());
    EXPECT_EQ(too_big.error(), "File too large");
    EXPECT_EQ(read_text(dir / "Race.toml"), "old");
    // Only the old file and the busy directory remain; the failed write left no temporary.
    EXPECT_EQ(entries(dir), (std::set<std::string>{"Race.toml", "Busy.toml"}));

    // The kind directory replaced by a file: the error is the system's, nothing else changes.
    fs::remove_all(dir);
    write_text(dir, "not a directory");
    const auto no_dir = save_profile(profiles(), DeviceKind::Pedals, "Race", "new");
    ASSERT_FALSE(no_dir.ok());
    EXPECT_EQ(no_dir.error(), "Not a directory");
    // The file where the directory belongs is left with its text.
    EXPECT_EQ(read_text(dir), "not a directory");

    // The kind directory cannot be created because the profiles directory is a file.
    TempDir other;
    write_text(other.path() / "profiles", "file");
    // A button box save needs its kind directory before anything else, and that cannot be made
    // under a plain file.
    const auto blocked = save_profile(other.path() / "profiles", DeviceKind::ButtonBox, "3-x", "t");
    ASSERT_FALSE(blocked.ok());
    EXPECT_EQ(blocked.error(), "Not a directory");
}

TEST_F(ProfileStore, WriteFileAtomicallyKeepsTheOldFileWhenTheTargetDirectoryIsGone) {
    const fs::path target = tmp_.path() / "Settings.toml";
    ASSERT_TRUE(write_file_atomically(target, "one").ok());
    EXPECT_EQ(read_text(target), "one");
    // Empty text is a valid write and gives an empty file.
    ASSERT_TRUE(write_file_atomically(target, "").ok());
    EXPECT_EQ(read_text(target), "");
    // A missing parent directory is not created; the write fails with the system's message.
    const auto missing = write_file_atomically(tmp_.path() / "nowhere" / "Settings.toml", "x");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), "No such file or directory");
    // Neither "nowhere" nor any temporary file was created.
    EXPECT_EQ(entries(tmp_.path()), std::set<std::string>{"Settings.toml"});
}

TEST_F(ProfileStore, ALinkedFileStaysALinkAndItsTargetGetsTheText) {
    // Configuration kept in a dotfiles folder and linked in: Settings.toml by a relative link,
    // a profile by an absolute one, another through a chain of two links.
    const fs::path dotfiles = tmp_.path() / "dotfiles";
    write_text(dotfiles / "Settings.toml", "old settings");
    write_text(dotfiles / "Race.toml", "old race");
    write_text(dotfiles / "Wet.toml", "old wet");
    ASSERT_EQ(::chmod((dotfiles / "Race.toml").c_str(), 0600), 0);
    const fs::path settings = tmp_.path() / "Settings.toml";
    // A relative link, resolved from the link's own directory.
    fs::create_symlink("dotfiles/Settings.toml", settings);
    fs::create_directories(kind_dir(DeviceKind::Pedals));
    fs::create_symlink(dotfiles / "Race.toml", kind_dir(DeviceKind::Pedals) / "Race.toml");
    fs::create_symlink("Wet.toml", dotfiles / "WetLink.toml");
    // A two-step chain: this link leads to WetLink.toml, which leads to Wet.toml.
    fs::create_symlink("../../dotfiles/WetLink.toml", kind_dir(DeviceKind::Pedals) / "Wet.toml");

    ASSERT_TRUE(write_file_atomically(settings, "new settings").ok());
    ASSERT_TRUE(save_profile(profiles(), DeviceKind::Pedals, "Race", "new race").ok());
    ASSERT_TRUE(save_profile(profiles(), DeviceKind::Pedals, "Wet", "new wet").ok());

    // Every link keeps its own target string. The writes went through to the final file instead of
    // replacing a link with a plain file.
    EXPECT_EQ(fs::read_symlink(settings), "dotfiles/Settings.toml");
    EXPECT_EQ(fs::read_symlink(kind_dir(DeviceKind::Pedals) / "Race.toml"), dotfiles / "Race.toml");
    EXPECT_EQ(fs::read_symlink(kind_dir(DeviceKind::Pedals) / "Wet.toml"), "../../dotfiles/WetLink.toml");
    EXPECT_EQ(fs::read_symlink(dotfiles / "WetLink.toml"), "Wet.toml");
    EXPECT_EQ(read_text(dotfiles / "Settings.toml"), "new settings");
    EXPECT_EQ(read_text(dotfiles / "Race.toml"), "new race");
    EXPECT_EQ(read_text(dotfiles / "Wet.toml"), "new wet");
    // The final target keeps its own mode, not the 0644 a new file would get.
    EXPECT_EQ(mode_of(dotfiles / "Race.toml"), 0600u);  // the target's own mode
    // No temporary file is left in either directory.
    EXPECT_EQ(entries(dotfiles), (std::set<std::string>{"Settings.toml", "Race.toml", "Wet.toml", "WetLink.toml"}));
    EXPECT_EQ(entries(kind_dir(DeviceKind::Pedals)), (std::set<std::string>{"Race.toml", "Wet.toml"}));

    // A dangling link gets its target created, the default slot's file of the button box too.
    fs::create_directories(kind_dir(DeviceKind::ButtonBox));
    // A link whose target does not exist yet. The listing below fills that target with the
    // built-in text.
    fs::create_symlink(dotfiles / "Slot255.toml", kind_dir(DeviceKind::ButtonBox) / "255-Default.toml");
    fs::create_symlink("../../dotfiles/Night.toml", kind_dir(DeviceKind::ButtonBox) / "7-Night.toml");
    // Slot 255 comes first, then slot 7.
    EXPECT_EQ(list_profiles(profiles(), DeviceKind::ButtonBox), (std::vector<std::string>{"255-Default", "7-Night"}));
    ASSERT_TRUE(save_profile(profiles(), DeviceKind::ButtonBox, "7-Night", "night").ok());
    EXPECT_EQ(read_text(dotfiles / "Slot255.toml"), DEFAULT_BUTTON_BOX_PROFILE);
    EXPECT_EQ(read_text(dotfiles / "Night.toml"), "night");
    // A target created through a link gets the 0644 a new file gets under umask 022.
    EXPECT_EQ(mode_of(dotfiles / "Night.toml"), 0644u);
    EXPECT_TRUE(fs::is_symlink(kind_dir(DeviceKind::ButtonBox) / "255-Default.toml"));
    EXPECT_TRUE(fs::is_symlink(kind_dir(DeviceKind::ButtonBox) / "7-Night.toml"));
    EXPECT_EQ(entries(kind_dir(DeviceKind::ButtonBox)), (std::set<std::string>{"255-Default.toml", "7-Night.toml"}));
}

TEST_F(ProfileStore, AWriteThroughALinkThatFailsLeavesNoTemporary) {
    const fs::path dotfiles = tmp_.path() / "dotfiles";
    fs::create_directories(dotfiles / "Busy.toml" / "inside");
    fs::create_directories(kind_dir(DeviceKind::Pedals));
    const fs::path dir = kind_dir(DeviceKind::Pedals);
    struct Case {
        const char* name;
        fs::path link_to;
        const char* error;
    };
    // Three failures through a link: a directory that cannot be renamed over, a target in a
    // missing directory, and a link to itself. Each gives the system's message.
    const Case cases[] = {
        {"Busy", dotfiles / "Busy.toml", "Is a directory"},  // the rename fails
        {"Gone", tmp_.path() / "nowhere" / "Gone.toml", "No such file or directory"},
        {"Loop", "Loop.toml", "Too many levels of symbolic links"},  // a link to itself
    };
    // All links are made first, so each save sees the other links already in place.
    for (const Case& c : cases) fs::create_symlink(c.link_to, dir / (std::string(c.name) + ".toml"));
    for (const Case& c : cases) {
        const auto saved = save_profile(profiles(), DeviceKind::Pedals, c.name, "new");
        ASSERT_FALSE(saved.ok()) << c.name;
        EXPECT_EQ(saved.error(), c.error) << c.name;
        // After each failure the name is still a link and was not replaced by a file.
        EXPECT_TRUE(fs::is_symlink(dir / (std::string(c.name) + ".toml"))) << c.name;
    }
    EXPECT_EQ(entries(dir), (std::set<std::string>{"Busy.toml", "Gone.toml", "Loop.toml"}));
    // Nothing was written beside the targets.
    EXPECT_EQ(entries(dotfiles), std::set<std::string>{"Busy.toml"});
    EXPECT_EQ(entries(dotfiles / "Busy.toml"), std::set<std::string>{"inside"});
}

// Only a regular file is ever replaced: a device or a FIFO where Settings.toml or a profile
// belongs, directly or at the end of a link, refuses the save and stays exactly as it was.
struct NotARegularFile {
    // Used as the instance name by the name generator of INSTANTIATE_TEST_SUITE_P.
    const char* name;
    SpecialFile kind;
    // When true, the special file is made in "devices" and the named path is a link to it.
    bool through_link;
    bool settings;  // Settings.toml rather than a pedal profile
};

class ProfileStoreSaveOverNotARegularFile : public ProfileStore,
                                            public ::testing::WithParamInterface<NotARegularFile> {};

TEST_P(ProfileStoreSaveOverNotARegularFile, IsRefusedAndLeavesTheTargetAsItWas) {
    const NotARegularFile& c = GetParam();
    // The settings cases write Settings.toml with write_file_atomically; the profile cases save
    // the pedal profile "x".
    const fs::path dir = c.settings ? tmp_.path() / "config" : kind_dir(DeviceKind::Pedals);
    const fs::path named = dir / (c.settings ? "Settings.toml" : "x.toml");
    const fs::path devices = tmp_.path() / "devices";
    fs::create_directories(dir);
    fs::create_directories(devices);
    const fs::path target = c.through_link ? devices / "null" : named;
    // Only a character device may fail to be made, since that needs privileges; failing to make a
    // FIFO stops the test.
    if (!make_special_file(target, c.kind)) {
        ASSERT_EQ(c.kind, SpecialFile::CharDevice) << "mkfifo failed";
        GTEST_SKIP() << "no device can be made here (needs root)";
    }
    if (c.through_link) fs::create_symlink(target, named);
    // Identities taken before the call, so that after the refusal it can be checked that neither
    // the link nor the special file was replaced.
    const auto target_before = identity_of(target);
    const auto named_before = identity_of(named);
    const std::set<std::string> dir_before = entries(dir);
    const std::set<std::string> devices_before = entries(devices);

    // A success becomes "(saved)", so a save that went through shows as a mismatched string
    // instead of error() being called on a success.
    const auto error_of = [](const auto& result) { return result.ok() ? std::string("(saved)") : result.error(); };
    EXPECT_EQ(c.settings ? error_of(write_file_atomically(named, "theme = \"Light\"\n"))
                         : error_of(save_profile(profiles(), DeviceKind::Pedals, "x", "text")),
              "Not a regular file");
    EXPECT_EQ(identity_of(target), target_before);
    EXPECT_EQ(identity_of(named), named_before);
    EXPECT_EQ(entries(dir), dir_before);  // no temporary file left beside the name or the target
    EXPECT_EQ(entries(devices), devices_before);

    // Reading it is refused at once, without waiting on it; the callers fall back.
    const auto read = c.settings ? read_text_file(named) : read_profile_text(profiles(), DeviceKind::Pedals, "x");
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error(), "Not a regular file");
}

// Eight cases: settings or profile, on a device or a FIFO, directly or through a link. The lambda
// names each instance after its name field.
INSTANTIATE_TEST_SUITE_P(
    Targets, ProfileStoreSaveOverNotARegularFile,
    ::testing::Values(NotARegularFile{"SettingsOnADevice", SpecialFile::CharDevice, false, true},
                      NotARegularFile{"SettingsLinkedToADevice", SpecialFile::CharDevice, true, true},
                      NotARegularFile{"SettingsOnAFifo", SpecialFile::Fifo, false, true},
                      NotARegularFile{"SettingsLinkedToAFifo", SpecialFile::Fifo, true, true},
                      NotARegularFile{"ProfileOnADevice", SpecialFile::CharDevice, false, false},
                      NotARegularFile{"ProfileLinkedToADevice", SpecialFile::CharDevice, true, false},
                      NotARegularFile{"ProfileOnAFifo", SpecialFile::Fifo, false, false},
                      NotARegularFile{"ProfileLinkedToAFifo", SpecialFile::Fifo, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProfileStore, ARewriteKeepsOnlyThePermissionBits) {
    struct Case {
        mode_t before, after;
    };
    // The setuid, setgid and sticky bits are dropped on a rewrite and only the 0777 bits are
    // carried over. For example, 07640 becomes 0640 and 0600 stays 0600.
    const Case cases[] = {
        {04777, 0777}, {02755, 0755}, {01777, 0777}, {07640, 0640}, {0600, 0600}, {0777, 0777},
    };
    const fs::path file = kind_dir(DeviceKind::Handbrake) / "Race.toml";
    for (const Case& c : cases) {
        write_text(file, "old");
        ASSERT_EQ(::chmod(file.c_str(), c.before), 0);
        // Checks that chmod really set the special bits, so the later check shows they were
        // dropped and not just never set.
        ASSERT_EQ(mode_of(file), c.before);
        ASSERT_TRUE(save_profile(profiles(), DeviceKind::Handbrake, "Race", "new").ok());
        EXPECT_EQ(read_text(file), "new");
        EXPECT_EQ(mode_of(file), c.after) << std::oct << c.before;
        // Removed, so each case starts from a new file whose mode comes only from chmod.
        fs::remove(file);
    }
}

TEST_F(ProfileStore, ReadingRefusesWhatIsNotARegularUtf8File) {
    // Valid UTF-8 reads back byte for byte.
    put(DeviceKind::Pedals, "Good.toml", "caf\xC3\xA9");
    EXPECT_EQ(read_profile_text(profiles(), DeviceKind::Pedals, "Good").value(), "caf\xC3\xA9");
    // A missing file gives that kind's built-in text for the handbrake and the button box too.
    EXPECT_EQ(read_profile_text(profiles(), DeviceKind::Handbrake, "Missing").value(), DEFAULT_HANDBRAKE_PROFILE);
    EXPECT_EQ(read_profile_text(profiles(), DeviceKind::ButtonBox, "Missing").value(), DEFAULT_BUTTON_BOX_PROFILE);

    put(DeviceKind::Pedals, "Latin1.toml", "caf\xE9");
    const auto latin1 = read_profile_text(profiles(), DeviceKind::Pedals, "Latin1");
    EXPECT_FALSE(latin1.ok());

    fs::create_directories(kind_dir(DeviceKind::Pedals) / "Dir.toml");
    const auto dir = read_profile_text(profiles(), DeviceKind::Pedals, "Dir");
    ASSERT_FALSE(dir.ok());
    EXPECT_EQ(dir.error(), "Is a directory");

    // A FIFO must not block the reading thread (no writer ever opens it).
    const fs::path fifo = kind_dir(DeviceKind::Pedals) / "Pipe.toml";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    // Must return an error rather than block, since no writer ever opens the FIFO.
    EXPECT_FALSE(read_profile_text(profiles(), DeviceKind::Pedals, "Pipe").ok());
    // Deleting refuses what is not a regular file, and leaves it in place.
    EXPECT_FALSE(delete_profile(profiles(), DeviceKind::Pedals, "Pipe").ok());
    EXPECT_FALSE(delete_profile(profiles(), DeviceKind::Pedals, "Dir").ok());
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_directory(kind_dir(DeviceKind::Pedals) / "Dir.toml"));

    // A symbolic link to a profile reads through; deleting removes the link only.
    put(DeviceKind::Pedals, "Target.toml", "target");
    // A relative link, resolved from the link's own directory.
    fs::create_symlink("Target.toml", kind_dir(DeviceKind::Pedals) / "Link.toml");
    EXPECT_EQ(read_profile_text(profiles(), DeviceKind::Pedals, "Link").value(), "target");
    // Deleting the link removes only the link; the target keeps its text.
    EXPECT_TRUE(delete_profile(profiles(), DeviceKind::Pedals, "Link").ok());
    EXPECT_EQ(read_text(kind_dir(DeviceKind::Pedals) / "Target.toml"), "target");
}

TEST_F(ProfileStore, ReadingRefusesAFileLargerThanAnyProfile) {
    struct Case {
        const char* name;
        off_t size;  // a sparse file of zeros, which reads as valid text
        bool reads;
    };
    // Exactly MAX_PROFILE_TEXT_SIZE bytes is read in full. One byte more, or a 1 TiB sparse file,
    // is refused with "File too large".
    const Case cases[] = {
        {"AtLimit", static_cast<off_t>(MAX_PROFILE_TEXT_SIZE), true},
        {"OneMore", static_cast<off_t>(MAX_PROFILE_TEXT_SIZE) + 1, false},
        {"Huge", off_t{1} << 40, false},
    };
    fs::create_directories(kind_dir(DeviceKind::Pedals));
    for (const Case& c : cases) {
        const fs::path file = kind_dir(DeviceKind::Pedals) / (std::string(c.name) + ".toml");
        { std::ofstream create(file); }
        ASSERT_EQ(::truncate(file.c_str(), c.size), 0) << c.name;
        const auto text = read_profile_text(profiles(), DeviceKind::Pedals, c.name);
        EXPECT_EQ(text.ok(), c.reads) << c.name;
        if (c.reads) {
            EXPECT_EQ(text.value().size(), MAX_PROFILE_TEXT_SIZE) << c.name;
        } else {
            EXPECT_EQ(text.error(), "File too large") << c.name;
        }
        // Removed, so the large file does not stay on disk for the next case.
        fs::remove(file);
    }
}

TEST_F(ProfileStore, DeleteRemovesTheFileAndToleratesAMissingOne) {
    put(DeviceKind::Handbrake, "Wet.toml");
    EXPECT_TRUE(delete_profile(profiles(), DeviceKind::Handbrake, "Wet").ok());
    EXPECT_FALSE(fs::exists(kind_dir(DeviceKind::Handbrake) / "Wet.toml"));
    // A second delete of a file that is already gone succeeds.
    EXPECT_TRUE(delete_profile(profiles(), DeviceKind::Handbrake, "Wet").ok());
    // So does a delete under a profiles root that does not exist.
    EXPECT_TRUE(delete_profile(tmp_.path() / "no-such-dir", DeviceKind::ButtonBox, "3-x").ok());
}

TEST_F(ProfileStore, DeleteRemovesALinkItselfNeverWhatItLeadsTo) {
    const fs::path dir = kind_dir(DeviceKind::Pedals);
    put(DeviceKind::Pedals, "Target.toml", "target");
    fs::create_directories(dir / "Folder");
    // A dangling link, a link to itself, a link to a file and a link to a directory.
    fs::create_symlink("Nowhere.toml", dir / "Ghost.toml");
    fs::create_symlink("Loop.toml", dir / "Loop.toml");
    fs::create_symlink("Target.toml", dir / "Linked.toml");
    fs::create_symlink("Folder", dir / "Folder.toml");
    struct Case {
        const char* name;
        bool removed;  // else refused, and the link stays
    };
    // Dangling, looping and file links are removed. The link to a directory is refused and stays.
    const Case cases[] = {{"Ghost", true}, {"Loop", true}, {"Linked", true}, {"Folder", false}};
    for (const Case& c : cases) {
        const auto deleted = delete_profile(profiles(), DeviceKind::Pedals, c.name);
        EXPECT_EQ(deleted.ok(), c.removed) << c.name;
        const std::vector<std::string> listed = list_profiles(profiles(), DeviceKind::Pedals);
        // A removed name drops out of the listing, and a refused one is still listed.
        EXPECT_EQ(std::find(listed.begin(), listed.end(), c.name) == listed.end(), c.removed) << c.name;
        // symlink_status looks at the link itself, not at what it leads to.
        EXPECT_EQ(fs::is_symlink(fs::symlink_status(dir / (std::string(c.name) + ".toml"))), !c.removed) << c.name;
    }
    EXPECT_EQ(read_text(dir / "Target.toml"), "target");
    // The directory behind the refused link is untouched.
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(dir / "Folder")));
    // Once the link is gone, the entry is missing: a second delete succeeds without doing anything.
    EXPECT_TRUE(delete_profile(profiles(), DeviceKind::Pedals, "Ghost").ok());
}
