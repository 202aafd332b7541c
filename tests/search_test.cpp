#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#endif

#include "textsearch/code_page.h"
#include "walk/kelFindFile.h"
#include "search/search_run.h"
#include "textsearch/search.h"
#include "fuse_mount.h"
#include "walk_recording.h"
#include "test_support.h"

namespace textsearch {
namespace {

using testing::TempFolder;
using testing::U16;
using testing::U8;

using namespace std::string_literals;

// Records what a search could not read.
class ProblemRecorder : public TSearchProblems {
public:
    void FileFailed(const std::u16string& path, const Exception& failure) override {
        (dynamic_cast<const ESpecialFile*>(&failure) != nullptr ? specialFiles : files).push_back(U8(path));
    }
    void FolderFailed(const std::u16string& folder, const std::u16string&) override { folders.push_back(U8(folder)); }
    std::vector<std::string> files, specialFiles, folders;
};

std::vector<std::string> Utf8Lines(const TLineList& list) {
    std::vector<std::string> paths;
    for (const auto& line : list.lines) paths.push_back(U8(line));
    return paths;
}

class SearchTest : public ::testing::Test {
protected:
    // One search as the search button runs it; returns the hits' paths.
    std::vector<std::string> Find(const std::string& folder, const std::string& filter, const std::string& text,
                                  bool utf8 = false, bool ignoreCase = false, int codePage = 1252) {
        TLineList hits;
        problems = ProblemRecorder();
        Search(SearchSettings{U16(text), utf8, ignoreCase, codePage}, hits, &problems).Run(U16(folder), U16(filter));
        return Utf8Lines(hits);
    }

    // Does a single file with these bytes match?
    bool Hits(const std::string& bytes, const std::string& text, bool utf8 = false, bool ignoreCase = false) {
        TempFolder one;
        one.Write("f.txt", bytes);
        return Find(one.path(), "*.*", text, utf8, ignoreCase).size() == 1;
    }

    ProblemRecorder problems;
};

TEST(SearchRun, SettingsAreStoredFolded) {
    StoreSearchSettings(u"ABC Ä", true, true);
    EXPECT_EQ(SearchText, u"abc Ä");
    EXPECT_TRUE(UseUtf8);
    EXPECT_TRUE(IgnoreCase);
    StoreSearchSettings(u"ABC", false, false);
    EXPECT_EQ(SearchText, u"ABC");
    EXPECT_FALSE(UseUtf8);
    EXPECT_FALSE(IgnoreCase);
}

TEST_F(SearchTest, MatchingRules) {
    struct Case { const char* name; std::string bytes, text; bool utf8, ignoreCase, hit; };
    const Case cases[] = {
        {"exact", "say hello", "hello", false, false, true},
        {"case counts", "ABC", "abc", false, false, false},
        {"ignore case, lower text", "ABC", "abc", false, true, true},
        {"ignore case, upper text", "abc", "ABC", false, true, true},
        {"non-ASCII letters are not folded", "\xC3\xA4", "\xC3\x84", true, true, false},
        {"same non-ASCII letter", "x\xC3\x84y", "\xC3\x84", true, true, true},
        {"full-width not folded", "\xEF\xBC\xA1", "\xEF\xBD\x81", true, true, false},
        {"empty text never hits", "abc", "", false, false, false},
        {"empty file", "", "a", false, false, false},
        {"shorter than text", "ab", "abc", false, false, false},
        {"blank at the end needs a blank", "word\nnext", "word ", false, false, false},
        {"line break is CR LF", "word\nnext", "word\r\nnext", false, false, true},
        {"lone LF is not in the text", "word\nnext", "word\nnext", false, false, false},
        {"end of file without break", "tail", "tail", false, false, true},
        {"final CR LF is searchable", "tail", "tail\r\n", false, false, true},
        {"after the first NUL", "a\0needle"s, "needle", false, false, false},
        {"ill-formed UTF-8 under UTF8", "needle \xFF", "needle", true, false, false},
        {"same bytes without UTF8", "needle \xFF", "needle", false, false, true},
        {"wildcards are ordinary", "a*b?c", "*b?", false, false, true},
        {"wildcards match nothing else", "axbyc", "x*y", false, false, false},
        {"UTF-16 file", "\xFF\xFEh\0i\0"s, "hi", false, false, true},
        {"code page text", "caf\xE9", "caf\xC3\xA9", false, false, true},
    };
    for (const Case& c : cases) EXPECT_EQ(Hits(c.bytes, c.text, c.utf8, c.ignoreCase), c.hit) << c.name;
    // The plain visitor decides each case as a search does, in the code
    // page the system implies.
    for (const Case& c : cases) {
        TempFolder one;
        one.Write("f.txt", c.bytes);
        TLineList classic;
        ResultLines = &classic;
        StoreSearchSettings(U16(c.text), c.utf8, c.ignoreCase);
        FindFiles(U16(one.path()), u"*.*", MatchFile);
        ResultLines = nullptr;
        EXPECT_EQ(Utf8Lines(classic), Find(one.path(), "*.*", c.text, c.utf8, c.ignoreCase, SystemAnsiCodePage()))
            << c.name;
    }
}

TEST_F(SearchTest, HitsComeOnceEachInWalkOrder) {
    TempFolder tree;
    tree.Write("a.txt", "needle needle needle");
    tree.Write("s/b.txt", "needle");
    tree.Write("s/c.log", "needle");
    tree.Write("d.txt", "hay");
    // The hits must come in the order the walk reports the files.
    testing::WalkRecorder walk;
    walk.Walk(tree.path(), ".txt");
    std::vector<std::string> expected;
    for (const auto& call : walk.calls) {
        if (call.kind == fkMatch && call.path.find("d.txt") == std::string::npos) expected.push_back(call.path);
    }
    EXPECT_EQ(Find(tree.path(), ".txt", "needle"), expected);
    EXPECT_EQ(expected.size(), 2u);
}

TEST_F(SearchTest, FoldersThatCannotBeListedAreReported) {
    TempFolder tree;
    EXPECT_TRUE(Find(tree / "missing", "*.*", "x").empty());
    EXPECT_EQ(problems.folders, std::vector<std::string>{tree / "missing"});
}

TEST(Search, UnsupportedCodePageIsRefused) {
    TLineList hits;
    EXPECT_THROW(Search(SearchSettings{u"x", false, false, 65001}, hits), Exception);
}

TEST_F(SearchTest, SecondSearchHoldsOnlyItsOwnHits) {
    TempFolder tree;
    tree.Write("a.txt", "alpha");
    tree.Write("b.txt", "beta");
    EXPECT_EQ(Find(tree.path(), "*.*", "alpha"), std::vector<std::string>{tree / "a.txt"});
    EXPECT_EQ(Find(tree.path(), "*.*", "beta"), std::vector<std::string>{tree / "b.txt"});
    EXPECT_EQ(Find(tree.path(), "*.*", "beta"), std::vector<std::string>{tree / "b.txt"});
}

TEST(SearchRun, OtherKindsDoNothing) {
    TLineList results;
    ResultLines = &results;
    StoreSearchSettings(u"x", false, false);
    bool stop = false;
    // Nothing is loaded: a missing path would otherwise fail.
    MatchFile(u"/nonexistent/x", fkFolder, stop);
    MatchFile(u"/nonexistent/x", fkFile, stop);
    EXPECT_THROW(MatchFile(u"/nonexistent/x", fkMatch, stop), EFOpenError);
    ResultLines = nullptr;
    EXPECT_TRUE(results.lines.empty());
    EXPECT_FALSE(stop);
}

#ifndef _WIN32
// Links and named pipes are POSIX matters.

TEST_F(SearchTest, UnreadableFilesAreSkippedAndReported) {
    TempFolder tree;
    tree.Write("good.txt", "needle");
    ASSERT_EQ(symlink("nowhere", (tree / "dangling.txt").c_str()), 0);
    ASSERT_EQ(mkfifo((tree / "pipe.txt").c_str(), 0600), 0);
    tree.Write("sub/more.txt", "needle");
    const auto hits = Find(tree.path(), "*.*", "needle");
    EXPECT_EQ(hits.size(), 2u);
    EXPECT_EQ(problems.files, std::vector<std::string>{tree / "dangling.txt"});
    EXPECT_EQ(problems.specialFiles, std::vector<std::string>{tree / "pipe.txt"});
    // The walk does not count a file whose visit failed.
    TLineList ignored;
    EXPECT_EQ(Search(SearchSettings{u"needle"}, ignored).Run(U16(tree.path()), u"*.*"), 2);
}

// Opening a named pipe would let a writer waiting on it go on and lose its
// data; a device may do anything when opened. Neither is ever opened, also
// behind a link, while regular files beside them are searched.
TEST_F(SearchTest, NamedPipesAreNeverOpened) {
    TempFolder tree;
    tree.Write("good.txt", "needle");
    ASSERT_EQ(mkfifo((tree / "pipe.txt").c_str(), 0600), 0);
    tree.MakeFolder("elsewhere");
    ASSERT_EQ(mkfifo((tree / "elsewhere/fifo").c_str(), 0600), 0);
    tree.MakeFolder("sub");
    ASSERT_EQ(symlink("../elsewhere/fifo", (tree / "sub/link.txt").c_str()), 0);
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, (tree / "pipe.txt").c_str(), IN_OPEN), 0);
    ASSERT_GE(inotify_add_watch(watch, (tree / "elsewhere/fifo").c_str(), IN_OPEN), 0);

    EXPECT_EQ(Find(tree.path(), "*.*", "needle"), std::vector<std::string>{tree / "good.txt"});
    alignas(inotify_event) char events[4096];
    EXPECT_LT(read(watch, events, sizeof events), 0) << "a named pipe was opened";
    close(watch);
    std::sort(problems.specialFiles.begin(), problems.specialFiles.end());
    EXPECT_EQ(problems.specialFiles,
              (std::vector<std::string>{tree / "elsewhere/fifo", tree / "pipe.txt", tree / "sub/link.txt"}));
}


// In a folder others can write to, whoever can write there may put a named
// pipe or a link to a device in place of a file between the listing and the
// open. Here the entry changes over and over while it is searched, as an
// entry of the folder searched or as the target of a link in a folder of
// the user's own (where the entry itself is trusted, and where it leads is
// not); whatever the timing, neither the pipe nor the device is opened, so
// the writer waiting on the pipe stays waiting.
TEST_F(SearchTest, WhatIsSwappedInAfterTheListingIsNeverOpened) {
    // A folder whose chain of folders nobody else can change: the build's own.
    const TempFolder own(std::filesystem::current_path().string());
    if (const std::string shared = testing::FolderOthersCanChangeOn(own.path()); !shared.empty())
        GTEST_SKIP() << shared << " can be changed by others";
    struct Case {
        const char* what;
        const char* searched;  // in the tree, and the entry swapped
        const char* listed;    // the entry of the searched folder
    };
    for (const Case& test : {Case{"an entry of a folder others can change", "shared", "shared/file.txt"},
                             Case{"a link to one", "mine", "mine/file.txt"}}) {
        SCOPED_TRACE(test.what);
        TempFolder tree(own.path());
        ASSERT_EQ(chmod(tree.MakeFolder("shared").c_str(), 01777), 0);
        const std::string searched = tree.MakeFolder(test.searched);
        const std::string entry = tree / "shared/file.txt";
        const std::string listed = tree / test.listed;
        if (listed != entry) {
            ASSERT_EQ(symlink(entry.c_str(), listed.c_str()), 0);
        }
        const std::string regular = tree.Write("kept/regular", "needle");
        const std::string pipe = tree / "kept/pipe";
        ASSERT_EQ(mkfifo(pipe.c_str(), 0666), 0);
        std::vector<std::string> specials = {pipe};
        // A device of its own, where one may be made: the null device's
        // numbers, so that opening it is seen here and nowhere else.
        const std::string device = tree / "kept/device";
        struct stat null;
        if (stat("/dev/null", &null) == 0 && mknod(device.c_str(), S_IFCHR | 0666, null.st_rdev) == 0)
            specials.push_back(device);
        const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        for (const std::string& special : specials) ASSERT_GE(inotify_add_watch(watch, special.c_str(), IN_OPEN), 0);
        std::atomic<bool> writerGotIn{false};
        std::thread writer([&] {
            const int fd = open(pipe.c_str(), O_WRONLY | O_CLOEXEC);  // waits for a reader
            writerGotIn = true;
            if (fd >= 0) close(fd);
        });

        // The entry is in turn the regular file, each special file, and a
        // link to each; every change is one rename, as an adversary would make it.
        const std::string next = tree / "kept/next";
        std::atomic<bool> stop{false};
        std::atomic<long> swaps{0};
        std::thread swapper([&] {
            std::vector<std::pair<std::string, bool>> turns;  // source, as a link
            for (const std::string& special : specials) {
                turns.emplace_back(regular, false);
                turns.emplace_back(special, false);
                turns.emplace_back(regular, false);
                turns.emplace_back(special, true);
            }
            while (!stop) {
                for (const auto& [source, asLink] : turns) {
                    const int made =
                        asLink ? symlink(source.c_str(), next.c_str()) : link(source.c_str(), next.c_str());
                    if (made == 0 && rename(next.c_str(), entry.c_str()) == 0) ++swaps;
                }
            }
        });

        // Two seconds at the least, and until the entry changed often enough
        // (a loaded machine or a sanitizer's build slows the swapper).
        const auto start = std::chrono::steady_clock::now();
        const auto until = start + std::chrono::seconds(2);
        const auto latest = start + std::chrono::seconds(60);
        int searches = 0;
        while ((std::chrono::steady_clock::now() < until || searches < 40 || swaps <= 1000) &&
               std::chrono::steady_clock::now() < latest) {
            for (const int threads : {1, 3}) {
                TLineList hits;
                Search(SearchSettings{u"needle", false, false, 1252, threads}, hits).Run(U16(searched), u"*.*");
                EXPECT_EQ(Utf8Lines(hits), hits.lines.empty() ? std::vector<std::string>{} : std::vector{listed});
                ++searches;
            }
        }
        stop = true;
        swapper.join();
        EXPECT_GT(swaps, 1000) << "the entry hardly changed";
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(writerGotIn) << "the pipe was opened for reading";
        alignas(inotify_event) char events[4096];
        EXPECT_LT(read(watch, events, sizeof events), 0) << "a special file was opened";
        close(watch);
        // Let the writer go.
        const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        writer.join();
        if (reader >= 0) close(reader);
    }
}

// A FUSE file system reports the owners and modes its process likes: one
// run by another user may call its folder root's and writable by nobody
// else, and a named pipe a regular file in its listing. Nothing there is
// opened on its word: the pipe, with a writer waiting at it, is never
// opened, and the plain file is found.
TEST_F(SearchTest, AFolderOnFuseIsNotTakenOnItsWord) {
    const TempFolder mountPoint(std::filesystem::current_path().string());
    const std::string& mounted = mountPoint.path();
    const testing::FuseMount disguised(TEXTSEARCH_DISGUISED_FS_PATH, {mounted, "-f", "-s"}, mounted);
    if (!disguised.Mounted()) GTEST_SKIP() << "FUSE would not mount here";
    const std::string pipe = mounted + "/disguised.txt";
    std::atomic<bool> writerGotIn{false};
    std::thread writer([&] {
        const int fd = open(pipe.c_str(), O_WRONLY | O_CLOEXEC);  // waits for a reader
        writerGotIn = true;
        if (fd >= 0) close(fd);
    });
    for (const int threads : {1, 3}) {
        TLineList hits;
        problems = ProblemRecorder();
        Search(SearchSettings{u"needle", false, false, 1252, threads}, hits, &problems).Run(U16(mounted), u"*.*");
        EXPECT_EQ(Utf8Lines(hits), std::vector<std::string>{mounted + "/plain.txt"}) << threads << " threads";
        EXPECT_EQ(problems.specialFiles, std::vector<std::string>{pipe}) << threads << " threads";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(writerGotIn) << "the pipe was opened for reading";
    const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    writer.join();
    if (reader >= 0) close(reader);
}
#endif

}  // namespace
}  // namespace textsearch
