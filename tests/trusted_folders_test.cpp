// Which entries open at once, on what their listing saw, and which are
// looked at first through a handle that cannot read: only a regular file in
// a folder that nobody but this user (or the administrator) can change.
#include <gtest/gtest.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "io/open_folders.h"
#include "io/private_group_posix.h"
#include "test_support.h"
#include "walk/kelFindFile.h"

namespace textsearch {
namespace {

using testing::TempFolder;
using testing::U16;
using testing::U8;

TEST(PrivateGroup, IsTheUsersOwnOnlyWhenNobodyElseCanBeInIt) {
    struct Case {
        const char* what;
        GroupFacts group;
        bool isPrivate;
    };
    const Case cases[] = {
        {"the user's name, no member", {"ann", {}, {"ann"}}, true},
        {"the user listed as its member", {"ann", {"ann"}, {"ann"}}, true},
        {"another name", {"staff", {}, {"ann"}}, false},
        {"another member", {"ann", {"ann", "bob"}, {"ann"}}, false},
        {"another account's primary group too", {"ann", {}, {"ann", "bob"}}, false},
    };
    for (const Case& test : cases) EXPECT_EQ(IsPrivateGroupOf("ann", test.group), test.isPrivate) << test.what;
    EXPECT_FALSE(IsPrivateGroupOf("", GroupFacts{"", {}, {}}));
}

// What the listing tells of each file of a walk.
class KnownKinds : public TWalkVisitor {
public:
    explicit KnownKinds(OpenFolders& folders) : folders_(folders) {}
    void Visit(const std::u16string& path, std::int32_t kind, bool&) override {
        if (kind == fkFile) known[U8(path)] = folders_.KnownKind(path);
    }
    std::map<std::string, EntryKind> known;

private:
    OpenFolders& folders_;
};

// An access control list that lets the user `other` write, with the
// mask that shows as the group's bits.
void GrantWrite(const std::string& folder, std::uint32_t other) {
    struct Entry {
        std::uint16_t tag, permissions;
        std::uint32_t id;
    };
    struct {
        std::uint32_t version = 2;
        Entry entries[5] = {{0x01, 7, ~0u}, {0x02, 7, 0}, {0x04, 7, ~0u}, {0x10, 7, ~0u}, {0x20, 5, ~0u}};
    } list;
    list.entries[1].id = other;
    ASSERT_EQ(setxattr(folder.c_str(), "system.posix_acl_access", &list, sizeof list, 0), 0);
}

TEST(TrustedFolders, OnlyWhatNobodyElseCanChangeOpensAtOnce) {
    // A chain of folders nobody else can change: the build's own.
    const TempFolder tree(std::filesystem::current_path().string());
    if (const std::string shared = testing::FolderOthersCanChangeOn(tree.path()); !shared.empty())
        GTEST_SKIP() << shared << " can be changed by others";
    // The user's primary group counts as private when it has the user's
    // name and lists nobody else (no other account takes it as primary here,
    // where user private groups are made).
    const passwd* user = getpwuid(geteuid());
    const group* primary = getgrgid(getegid());
    ASSERT_NE(user, nullptr);
    ASSERT_NE(primary, nullptr);
    bool privateGroup = std::string(primary->gr_name) == user->pw_name;
    for (char* const* member = primary->gr_mem; *member != nullptr; ++member)
        privateGroup = privateGroup && std::string(*member) == user->pw_name;

    struct Case {
        const char* folder;
        mode_t mode;
        bool known;
    };
    const std::vector<Case> cases = {
        {"mine", 0755, true},
        {"mine-group", 0775, privateGroup},
        {"others-write", 0757, false},
        {"granted", 0775, false},         // with an access list for another user
        {"other-group", 0775, false},     // a group that is not the user's alone
    };
    for (const Case& test : cases) {
        const std::string folder = tree.MakeFolder(test.folder);
        tree.Write(std::string(test.folder) + "/f.txt", "x");
        ASSERT_EQ(chmod(folder.c_str(), test.mode), 0);
    }
    GrantWrite(tree / "granted", 65534);
    if (chown((tree / "other-group").c_str(), static_cast<uid_t>(-1), getegid() + 1) != 0)
        std::filesystem::remove_all(tree / "other-group");  // a user may not give a folder away
    tree.Write("mine/target.txt", "x");
    ASSERT_EQ(symlink((tree / "mine/target.txt").c_str(), (tree / "mine/link.txt").c_str()), 0);

    OpenFolders folders;
    KnownKinds kinds(folders);
    FindFiles(U16(tree.path()), u"*.*", kinds, folders);
    for (const Case& test : cases) {
        const std::string file = tree / (std::string(test.folder) + "/f.txt");
        if (!std::filesystem::exists(file)) continue;
        EXPECT_EQ(kinds.known[file], test.known ? EntryKind::RegularFile : EntryKind::Unknown) << test.folder;
    }
    EXPECT_EQ(kinds.known[tree / "mine/target.txt"], EntryKind::RegularFile);
    EXPECT_EQ(kinds.known[tree / "mine/link.txt"], EntryKind::Unknown) << "a link's target may lie anywhere";
}

}  // namespace
}  // namespace textsearch
