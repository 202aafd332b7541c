// Windows paths past MAX_PATH: the long form every path is handed to the
// system in, and deep trees walked and searched whole behind the wall that a
// Windows without long paths puts up; folder links back into the walk.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "folder_link.h"
#include "textsearch/long_path.h"
#include "max_path_wall.h"
#include "test_support.h"
#include "text/load_file_text.h"
#include "textsearch/search.h"
#include "walk_recording.h"

namespace textsearch {
namespace {

using testing::Call;
using testing::MaxPathWall;
using testing::TempFolder;
using testing::U16;
using testing::U8;
using testing::WalkRecorder;

std::string LongFormOf(const std::string& path) {
    const LongPath longPath(U16(path));
    const std::wstring_view text = longPath.view();
    EXPECT_EQ(text.size(), std::wstring_view(longPath.c_str()).size()) << path;
    return U8(std::u16string(text.begin(), text.end()));
}

TEST(LongPath, EveryPathInTheFormWithoutALimit) {
    TempFolder folder;
    const testing::CurrentFolder inside(folder.path());
    const std::string here = "\\\\?\\" + folder.path();
    const std::string drive = folder.path().substr(0, 2);  // the current drive, as "X:"
    const std::string long1000 = "C:\\" + std::string(200, 'a') + "\\" + std::string(200, 'b') + "\\" +
                                 std::string(200, 'c') + "\\" + std::string(200, 'd') + "\\" + std::string(191, 'e');
    struct Case {
        std::string path, longForm;
    };
    const Case cases[] = {
        {"C:\\a\\b.txt", "\\\\?\\C:\\a\\b.txt"},
        {"C:/a/./b/../c.txt", "\\\\?\\C:\\a\\c.txt"},  // as the system reads it
        {"C:\\a\\", "\\\\?\\C:\\a\\"},                 // a trailing backslash stays
        {"C:\\", "\\\\?\\C:\\"},                       // a drive root
        {"C:\\a\\*.*", "\\\\?\\C:\\a\\*.*"},           // a listing's pattern
        {"C:\\a\\b.", "\\\\?\\C:\\a\\b"},              // a trailing dot means no dot, as before
        {"sub\\x.txt", here + "\\sub\\x.txt"},         // relative: against the current folder
        {"..\\x.txt", "\\\\?\\" + folder.path().substr(0, folder.path().rfind('\\')) + "\\x.txt"},
        {"\\*.*", "\\\\?\\" + drive + "\\*.*"},        // the current drive's root
        {"\\\\server\\share\\f.txt", "\\\\?\\UNC\\server\\share\\f.txt"},
        {"\\\\server\\share\\", "\\\\?\\UNC\\server\\share\\"},
        {"//server/share/f.txt", "\\\\?\\UNC\\server\\share\\f.txt"},
        {"\\\\?\\C:\\a\\..\\b", "\\\\?\\C:\\a\\..\\b"},  // already in the system's form: as it is
        {"\\\\?\\UNC\\server\\share\\f", "\\\\?\\UNC\\server\\share\\f"},
        {"\\??\\C:\\a", "\\??\\C:\\a"},
        {"\\\\.\\C:", "\\\\.\\C:"},
        {long1000, "\\\\?\\" + long1000},  // past the buffer kept inside
    };
    for (const Case& c : cases) EXPECT_EQ(LongFormOf(c.path), c.longForm) << c.path;
}

// Each test puts its tree on the disk before the wall goes up, and takes it
// away after: the standard library's own file calls pass through the wall
// too.
class BehindTheWall : public ::testing::Test {
protected:
    TempFolder tree;
};

TEST_F(BehindTheWall, StandsForPlainPathsOnly) {
    const std::string file = testing::WriteFilesAtDepths(tree, {300}, "x").front();
    const std::u16string plain = U16(file);
    const std::u16string prefixed = u"\\\\?\\" + plain;
    const MaxPathWall wall;
    const auto open = [](const std::u16string& path) {
        const HANDLE handle = CreateFileW(reinterpret_cast<LPCWSTR>(path.c_str()), GENERIC_READ, FILE_SHARE_READ,
                                          nullptr, OPEN_EXISTING, 0, nullptr);
        if (handle == INVALID_HANDLE_VALUE) return false;
        CloseHandle(handle);
        return true;
    };
    EXPECT_FALSE(open(plain));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_TRUE(open(prefixed));
    EXPECT_EQ(MaxPathWall::Refused(), 1);
}

TEST_F(BehindTheWall, DeepFilesAreWalkedLoadedAndSearched) {
    const std::vector<std::string> files = testing::WriteFilesAtDepths(tree, {200, 300, 1000}, "a needle\n");
    const MaxPathWall wall;

    WalkRecorder walk;
    EXPECT_EQ(walk.Walk(tree.path(), ".txt"), 3);
    std::vector<std::string> matched;
    for (const Call& c : walk.calls)
        if (c.kind == fkMatch) matched.push_back(c.path);
    std::sort(matched.begin(), matched.end());
    EXPECT_EQ(matched, files);
    EXPECT_TRUE(walk.failedFolders.empty());

    for (const std::string& file : files) EXPECT_EQ(LoadFileText(U16(file), false), u"a needle\r\n") << file;

    for (const int threads : {1, 3}) {
        SearchSettings settings;
        settings.searchText = u"needle";
        settings.threads = threads;
        TLineList hits;
        Search(settings, hits).Run(U16(tree.path()), u"*.*");
        std::vector<std::string> found;
        for (const auto& line : hits.lines) found.push_back(U8(line));
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, files) << threads << " threads";
    }
    EXPECT_EQ(MaxPathWall::Refused(), 0);
}

TEST(FolderLinks, ALinkBackIntoTheWalkIsNotEnteredAgain) {
    TempFolder tree;
    tree.Write("a.txt", "");
    tree.Write("sub/b.txt", "");
    tree.Write("sub/deeper/c.txt", "");
    const testing::FolderLink up(tree / "sub/deeper/up", tree.path());
    const testing::FolderLink side(tree / "sub/side", tree / "sub/deeper");
    ASSERT_TRUE(up.made());
    ASSERT_TRUE(side.made());

    WalkRecorder walk;
    walk.Walk(tree.path(), "*.*");
    // The link to the top is met and not listed; the link beside the folder
    // it leads to is walked, as it leads to no folder being walked.
    for (const std::string& file : {tree / "a.txt", tree / "sub/b.txt", tree / "sub/deeper/c.txt"})
        EXPECT_EQ(walk.Count(Call{file, fkMatch}), 1) << file;
    EXPECT_EQ(walk.Count(Call{tree / "sub/side/c.txt", fkMatch}), 1);
    EXPECT_EQ(walk.Count(fkMatch), 4);
    EXPECT_EQ(walk.Count(Call{tree / "sub/deeper/up", fkFolder}), 1);
    EXPECT_EQ(walk.Count(Call{tree / "sub/side/up", fkFolder}), 1);
    EXPECT_TRUE(walk.failedFolders.empty());
}

}  // namespace
}  // namespace textsearch
