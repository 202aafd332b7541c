/*
 * Builds small folder trees, walks them and compares the recorded calls and the returned count
 * with what the walk promises. A listed folder gives a folder call, then its entries, with the
 * folder's own call repeated after each subfolder. A file gives a file call, and then a match call
 * if its name passes the filter. The visitor can end a level through its stop flag or throw, and
 * the later tests pin down how far each of these reaches. Where listing order is not fixed, the
 * tests take it from the file system or compare counts.
 */
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <vector>

#include "walk/kelFindFile.h"
#include "test_support.h"
#include "walk_recording.h"

namespace textsearch {
namespace {

using testing::FsPath;
using testing::kSep;
using testing::TempFolder;
using testing::U16;
using testing::U8;
using testing::Call;
using testing::ExpectedWalk;

class FindFilesTest : public ::testing::Test {
protected:
    // Each walk has to start from an empty record, since the loops below compare the recorder's
    // calls and failed folders with the result of a single walk.
    std::int32_t Walk(const std::string& path, const std::string& filter) { return walk.Walk(path, filter); }

    testing::WalkRecorder walk;
    // The test framework makes a new fixture for each test, so every test begins with its own
    // tree.
    TempFolder tree;
};

TEST_F(FindFilesTest, WalksDepthFirstInListingOrder) {
    for (const char* name : {"a.txt", "b/x.txt", "b/c/y.log", "b/c/d/z", "e/.hidden", ".hid/w.txt", "f.c"}) {
        tree.Write(name, "x");
    }
    tree.MakeFolder("empty");
    // A name that merely begins with two dots is an ordinary folder and must be walked; skipping
    // by prefix would lose it.
    tree.MakeFolder("..old/inner");
    std::vector<Call> expected;
    int expectedCount = 0;
    ExpectedWalk(tree.path(), expected, expectedCount);

    EXPECT_EQ(Walk(tree.path(), "*.*"), expectedCount);
    EXPECT_EQ(walk.calls, expected);
    // Seven files are written and the two added folder chains hold none. The fixed number also
    // keeps the comparison from passing if both walks missed the same file.
    EXPECT_EQ(expectedCount, 7);
}

TEST_F(FindFilesTest, ExampleWithAFilter) {
    tree.Write("D/a.txt", "");
    tree.Write("D/S/b.txt", "");
    tree.Write("D/c.log", "");
    const std::string d = tree / "D";
    // The two are a.txt and S/b.txt; c.log gets its file call but no match call.
    EXPECT_EQ(Walk(d, ".txt;.doc"), 2);
    // The order of D's three entries is the file system's; check each piece.
    std::vector<Call> expected{{d, fkFolder}};
    for (const auto& entry : std::filesystem::directory_iterator(FsPath(d))) {
        const std::string name = entry.path().filename().string();
        if (name == "S") {
            // D is called again once S is done, even if S was its last entry.
            expected.insert(expected.end(), {{d + kSep + "S", fkFolder}, {tree / "D/S/b.txt", fkFile},
                                             {tree / "D/S/b.txt", fkMatch}, {d, fkFolder}});
        } else if (name == "a.txt") {
            expected.insert(expected.end(), {{tree / "D/a.txt", fkFile}, {tree / "D/a.txt", fkMatch}});
        } else {
            expected.push_back({tree / "D/c.log", fkFile});
        }
    }
    EXPECT_EQ(walk.calls, expected);
}

TEST_F(FindFilesTest, FolderTextLosesOneTrailingSeparator) {
    tree.Write("only.txt", "");
    const std::string root = tree.path();
    struct Case { std::string given, folderText, filePath; };
    // One separator goes and no more. With two at the end, one stays in the folder text, and
    // joining the name adds another, so the file path keeps both.
    const Case cases[] = {
        {root, root, root + kSep + "only.txt"},
        {root + kSep, root, root + kSep + "only.txt"},
        {root + kSep + kSep, root + kSep, root + kSep + kSep + "only.txt"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Walk(c.given, "*.*"), 1);
        const std::vector<Call> expected{{c.folderText, fkFolder}, {c.filePath, fkFile}, {c.filePath, fkMatch}};
        EXPECT_EQ(walk.calls, expected) << c.given;
    }
}

TEST_F(FindFilesTest, RootIsTheEmptyFolderText) {
    // Stop every level at once after the first call, to look at the root's
    // first entry without walking the whole machine.
    walk.act = [this](const Call&, bool& stop) { stop = walk.calls.size() > 1; };
    // The filter plays no part in the folder call, but it lets a file that comes first go on to a
    // match call.
    Walk(kSep, "*.*");
    ASSERT_GE(walk.calls.size(), 2u);
    EXPECT_EQ(walk.calls[0], (Call{"", fkFolder}));
    // The root's first entry: "/name", one separator.
    EXPECT_EQ(walk.calls[1].path.rfind(kSep), 0u) << walk.calls[1];
    EXPECT_GT(walk.calls[1].path.size(), 1u);
    // Three calls at most. If the first entry is a folder, its call stops that level and the
    // root's repeated call stops the root. If it is a file, its match call still follows the
    // stopping file call.
    EXPECT_LE(walk.calls.size(), 3u);
}

TEST_F(FindFilesTest, UnlistableFolderGivesOneFolderCall) {
    const std::string file = tree.Write("plain.txt", "x");
    // A missing folder, a plain file given as a folder, and a path whose parent is missing too all
    // behave alike: the folder call comes before listing is tried, and failure to list adds
    // nothing.
    const std::string cases[] = {tree / "missing", file, tree / "missing/deeper"};
    for (const std::string& path : cases) {
        EXPECT_EQ(Walk(path, "*.*"), 0) << path;
        EXPECT_EQ(walk.calls, (std::vector<Call>{{path, fkFolder}})) << path;
    }
    EXPECT_EQ(Walk("", "*.*"), 0);
    EXPECT_TRUE(walk.calls.empty());
}

TEST_F(FindFilesTest, FoldersThatCannotBeListedAreReported) {
    const std::string file = tree.Write("plain.txt", "x");
    tree.Write("sub/inner.txt", "x");
    struct Case { std::string path; std::vector<std::string> reported; };
    // A plain file given as the start is reported like a missing folder. The last case has a
    // subfolder, so it also shows that listing a nested folder reports nothing.
    const Case cases[] = {
        {tree / "missing", {tree / "missing"}},
        {file, {file}},
        {tree.path(), {}},
    };
    for (const Case& c : cases) {
        Walk(c.path, "*.*");
        EXPECT_EQ(walk.failedFolders, c.reported) << c.path;
    }
}

TEST_F(FindFilesTest, FilterRules) {
    struct Case { const char* name; const char* filter; bool passes; };
    // These cases agree with one rule: the name's text from its last dot on must occur somewhere
    // in the filter, ASCII case aside, or the filter must contain *.* anywhere. So a.tx passes
    // .txt because ".tx" is part of it, while a.cpp fails .c. README has no dot and passes only
    // through *.*, and "name." leaves just ".", which .txt contains.
    const Case cases[] = {
        {"a.txt", "*.txt", true},      {"B.Txt", "*.TXT", true},       {"a.t", "*.txt", true},
        {"a.tx", ".txt", true},        {"a.txt", "txt", false},        {"a.txt", "", false},
        {"README", "*.txt;.c", false}, {"README", "*.*", true},        {"README", "x *.* y", true},
        {"a.zip", ".txt*.*", true},    {"a.c", ".h,.c", true},         {"a.c", ".h.c", true},
        {"a.cpp", ".c", false},        {".gitignore", ".gitignore", true},
        {".gitignore", ".git", false}, {"x.é", ".É", false},           {"x.é", ".é", true},
        {"a.tar.gz", ".tar", false},   {"a.tar.gz", ".gz", true},      {"A.TXT", ".txt", true},
#ifndef _WIN32
        {"name.", ".txt", true},  // Windows drops a name's last dot
#endif
    };
    for (const Case& c : cases) {
        // A tree of its own for each case leaves one file to find, so the whole call list can be
        // written down. The file call is expected whether or not the filter passes.
        TempFolder one;
        const std::string path = one.Write(c.name, "");
        const std::int32_t count = Walk(one.path(), c.filter);
        std::vector<Call> expected{{one.path(), fkFolder}, {path, fkFile}};
        if (c.passes) expected.push_back({path, fkMatch});
        EXPECT_EQ(count, c.passes ? 1 : 0) << c.name << " / " << c.filter;
        EXPECT_EQ(walk.calls, expected) << c.name << " / " << c.filter;
    }
}

TEST_F(FindFilesTest, PlainProcedureSeesTheSameWalk) {
    for (const char* name : {"a.txt", "s/b.txt", "s/t/c.txt", "s/d.log"}) tree.Write(name, "");
    // A plain procedure reaches its record through module state only.
    static std::vector<Call> calls;
    // The static record outlives the test, so a repeated run in the same process would otherwise
    // add to the old calls.
    calls.clear();
    // The lambda captures nothing, which lets it stand for a plain function; it can still name the
    // static record.
    const auto record = [](const std::u16string& path, std::int32_t kind, bool&) { calls.push_back({U8(path), kind}); };
    EXPECT_EQ(FindFiles(U16(tree.path()), u".TXT", record), 3);
    EXPECT_EQ(Walk(tree.path(), ".TXT"), 3);
    // Equal order is expected because the tree does not change between the two walks.
    EXPECT_EQ(calls, walk.calls);
    // Without a visitor the tree is still walked and counted.
    EXPECT_EQ(FindFiles(U16(tree.path()), u".TXT", nullptr), 3);
}

TEST_F(FindFilesTest, StopEndsOnlyTheLevelWhoseFlagItIs) {
    // One file per folder so that the order is fixed: top/a.txt is met after
    // or before top/sub; sub holds one file.
    tree.Write("top/sub/x.txt", "");
    const std::string top = tree / "top";
    const std::string sub = tree / "top/sub";

    struct Case {
        const char* name;
        std::function<bool(const Call&)> stopAt;
        std::vector<Call> expected;
        int count;
    };
    // A stop on a folder's first call keeps its entries from being visited. A stop inside sub
    // leaves top running, so top's repeated call still comes. A stop on the file call does not
    // cancel that file's match call, so the count is 1.
    const std::vector<Case> cases = {
        {"first folder call", [&](const Call& c) { return c.path == top; },
         {{top, fkFolder}}, 0},
        {"nested first call", [&](const Call& c) { return c.path == sub; },
         {{top, fkFolder}, {sub, fkFolder}, {top, fkFolder}}, 0},
        {"file call still matches", [](const Call& c) { return c.kind == fkFile; },
         {{top, fkFolder}, {sub, fkFolder}, {tree / "top/sub/x.txt", fkFile}, {tree / "top/sub/x.txt", fkMatch}, {top, fkFolder}}, 1},
        {"every call", [](const Call&) { return true; },
         {{top, fkFolder}}, 0},
    };
    for (const Case& c : cases) {
        // The flag is only ever raised here, not lowered, so a level that was stopped stays
        // stopped.
        walk.act = [&](const Call& call, bool& stop) { if (c.stopAt(call)) stop = true; };
        EXPECT_EQ(Walk(top, "*.*"), c.count) << c.name;
        EXPECT_EQ(walk.calls, c.expected) << c.name;
    }
}

TEST_F(FindFilesTest, StopInASubfolderLetsTheParentGoOn) {
    for (const char* name : {"s1/a.txt", "s1/b.txt", "s2/c.txt", "d.txt"}) tree.Write(name, "");
    bool stopped = false;
    walk.act = [&](const Call& c, bool& stop) {
        // Stopping once is enough: the flag must last through the match call that follows, until
        // s1 takes its next entry.
        if (c.kind == fkFile && c.path.find(kSep + "s1" + kSep) != std::string::npos && !stopped) stop = stopped = true;
    };
    // s1 ends after its first file; s2 and d.txt still come.
    EXPECT_EQ(Walk(tree.path(), "*.*"), 3);
    // Either a.txt or b.txt may be listed first, so the files of s1 are counted rather than named.
    int s1Files = 0;
    for (const Call& c : walk.calls) s1Files += c.kind == fkFile && c.path.find(kSep + "s1" + kSep) != std::string::npos;
    EXPECT_EQ(s1Files, 1);
    EXPECT_EQ(walk.Count(Call{tree / "s2/c.txt", fkMatch}), 1);
    EXPECT_EQ(walk.Count(Call{tree / "d.txt", fkMatch}), 1);
}

TEST_F(FindFilesTest, FailingVisitorSkipsOnlyThatStep) {
    for (const char* name : {"a.txt", "s/b.txt", "s/c.log"}) tree.Write(name, "");
    struct Case { const char* name; int failingKind; int count; int matchCalls; int fileCalls; };
    // A throwing match call leaves its file uncounted, yet the walk goes on to both .txt files. A
    // throwing file call also costs that file its match call, but all three files are still met. A
    // throwing folder call at the start means nothing below is visited.
    const Case cases[] = {
        {"every match call", fkMatch, 0, 2, 3},
        {"every file call", fkFile, 0, 0, 3},
        {"every folder call", fkFolder, 0, 0, 0},
    };
    for (const Case& c : cases) {
        walk.act = [&](const Call& call, bool&) {
            if (call.kind == c.failingKind) throw std::runtime_error("visitor failed");
        };
        EXPECT_EQ(Walk(tree.path(), ".txt"), c.count) << c.name;
        EXPECT_EQ(walk.Count(fkMatch), c.matchCalls) << c.name;
        EXPECT_EQ(walk.Count(fkFile), c.fileCalls) << c.name;
    }
}

TEST_F(FindFilesTest, FailureAfterASubfolderKeepsItsCount) {
    tree.Write("s/b.txt", "");
    walk.act = [&](const Call& call, bool&) {
        // More than one recorded call tells the root's repeated folder call from its first. By
        // then s/b.txt has been counted, and the throw must not lose that 1.
        if (call.kind == fkFolder && call.path == tree.path() && walk.calls.size() > 1) throw std::runtime_error("x");
    };
    EXPECT_EQ(Walk(tree.path(), "*.*"), 1);
}

#ifndef _WIN32
// Links, named pipes and names that are not UTF-8 are POSIX matters.

TEST_F(FindFilesTest, FolderLinkLoopIsNotWalkedAgain) {
    tree.Write("a/f.txt", "");
    // A relative link is resolved from the folder that holds it, so ".." here is the tree's root
    // and "." is a itself; both lie on the chain being walked.
    ASSERT_EQ(symlink("..", (tree / "a/up").c_str()), 0);
    ASSERT_EQ(symlink(".", (tree / "a/self").c_str()), 0);
    tree.Write("other/g.txt", "");
    // The folder other is reached by two paths and walked on both, so g.txt counts twice. Refusing
    // every folder seen before would give 2 in place of 3.
    ASSERT_EQ(symlink("../other", (tree / "a/side").c_str()), 0);
    // Followed links to folders outside the chain are walked; links back into
    // it give their folder call and nothing else.
    EXPECT_EQ(Walk(tree.path(), "*.*"), 3);  // a/f.txt, a/side/g.txt, other/g.txt
    EXPECT_EQ(walk.Count(Call{tree / "a/up", fkFolder}), 1);
    EXPECT_EQ(walk.Count(Call{tree / "a/self", fkFolder}), 1);
    EXPECT_EQ(walk.Count(Call{tree / "a/side/g.txt", fkMatch}), 1);
}

TEST_F(FindFilesTest, SpecialEntriesAreFiles) {
    ASSERT_EQ(symlink("nowhere", (tree / "dangling.txt").c_str()), 0);
    // Opening a pipe for reading normally blocks until a writer comes, so the walk has to report
    // it by name without opening it.
    ASSERT_EQ(mkfifo((tree / "pipe.txt").c_str(), 0600), 0);
    EXPECT_EQ(Walk(tree.path(), ".txt"), 2);
    EXPECT_EQ(walk.Count(Call{tree / "dangling.txt", fkMatch}), 1);
    EXPECT_EQ(walk.Count(Call{tree / "pipe.txt", fkMatch}), 1);
}

TEST_F(FindFilesTest, NameThatIsNotUtf8ComesBackByteExact) {
    const std::string name = "\xD6\xD0\xCE\xC4.txt";  // GBK bytes
    // These bytes are not valid UTF-8, yet visitors receive UTF-16 paths, so the conversion must
    // keep them in a form that turns back into the same bytes.
    const std::string path = tree.Write(name, "");
    EXPECT_EQ(Walk(tree.path(), ".txt"), 1);
    // With a single file in the tree, its match call is the last one recorded.
    EXPECT_EQ(walk.calls.back(), (Call{path, fkMatch}));
}

#endif

}  // namespace
}  // namespace textsearch
