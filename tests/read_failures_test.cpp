// A read that fails is a failure of its file, named and counted out, never
// the end of the file's text: on a share whose server answers a read with
// an input/output error, on the path of a large file read by several
// threads, and where a read ends before the size the file still says it
// has. Only a file that has shrunk ends early.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "fuse_mount.h"
#include "io/file_reading.h"
#include "search_outcome.h"
#include "test_support.h"
#include "textsearch/errors.h"
#include "textsearch/search.h"

namespace textsearch {
namespace {

using testing::TempFolder;
using testing::U16;
using testing::U8;

// Text of `bytes` bytes or more, in lines, then `last`.
std::string Lines(std::size_t bytes, const std::string& last) {
    std::string text;
    text.reserve(bytes + last.size() + 81);
    while (text.size() < bytes) text.append(80, 'x').push_back('\n');
    return text + last;
}

TEST(ReadFailures, OnAShareEachFileWhoseReadsFailIsNamedAtAnyNumberOfThreads) {
    TempFolder tree;
    for (int i = 0; i < 40; ++i) tree.Write("f" + std::to_string(i) + ".txt", i % 3 == 0 ? "a needle" : "hay");
    tree.Write("broken/every.txt", "a needle");
    // Its first piece reads; the word lies after it, where reads fail.
    tree.Write("broken/second.txt", Lines(300000, "needle"));
    tree.Write("broken/whole.txt", "a needle that reads");
    // Large enough to be searched block by block by several threads.
    tree.Write("large.txt", Lines(std::size_t{65} << 20, "needle"));
    const std::vector<std::string> failing = {"/broken/every.txt", "/broken/second.txt", "/large.txt"};

    const TempFolder mountPoint;
    std::vector<std::string> arguments = {tree.path(), mountPoint.path(), "--round-trip-ms", "0.5", "--stats",
                                          "/dev/null", "--fail-reads", "/broken/every.txt", "--fail-reads",
                                          "/broken/second.txt@262144", "--fail-reads", "/large.txt@33554432"};
    const testing::FuseMount share(TEXTSEARCH_SHARE_FS_PATH, arguments, mountPoint.path());
    if (!share.Mounted()) GTEST_SKIP() << "FUSE would not mount here";

    // What the tree itself gives, less the files whose reads fail on the
    // share, which are named instead, in walk order.
    const testing::SearchOutcome local =
        testing::Rerooted(testing::SearchedFor(tree.path(), u"needle", false, 1, 1252), tree.path(), mountPoint.path());
    ASSERT_EQ(local.hits.size(), 14u + 3u + 1u);
    testing::SearchOutcome expected;
    for (const std::u16string& hit : local.hits) {
        const std::string path = U8(hit);
        bool fails = false;
        for (const std::string& name : failing) fails = fails || path == mountPoint.path() + name;
        if (fails) {
            expected.problems.push_back("file " + path + ": Cannot read file \"" + path + "\". Input/output error");
        } else {
            expected.hits.push_back(hit);
        }
    }
    expected.count = local.count - static_cast<std::int32_t>(failing.size());
    for (const int threads : {1, 3, 8}) {
        EXPECT_EQ(testing::SearchedFor(mountPoint.path(), u"needle", false, threads, 1252), expected)
            << threads << " threads";
    }
}

// A file that shrinks while it is read ends where it now ends: what it no
// longer holds reads as zero bytes, and nothing failed.
TEST(ReadFailures, AFileThatShrankEndsWhereItNowEnds) {
    TempFolder tree;
    const std::string path = tree.Write("shrinking.txt", std::string(1000, 'a'));
    const std::u16string name = U16(path);
    ReadOnlyFile file(name);
    ASSERT_EQ(file.Size(), 1000u);
    ASSERT_EQ(truncate(path.c_str(), 300), 0);
    std::vector<char> buffer(1000, 'z');
    EXPECT_EQ(file.ReadAt(0, buffer.data(), buffer.size()), 300u);
    EXPECT_EQ(file.ReadAt(300, buffer.data(), 10), 0u);
}

// A file that still says it holds 100 bytes while its reads end after ten
// (a FUSE file read past the page cache) has not shrunk: its reading fails,
// where taking the end would search only what arrived.
TEST(ReadFailures, AReadThatEndsBeforeTheSizeOfAFileThatDidNotShrinkFails) {
    const TempFolder mountPoint(std::filesystem::current_path().string());
    const testing::FuseMount disguised(TEXTSEARCH_DISGUISED_FS_PATH, {mountPoint.path(), "-f", "-s"},
                                       mountPoint.path());
    if (!disguised.Mounted()) GTEST_SKIP() << "FUSE would not mount here";
    const std::string path = mountPoint.path() + "/short.txt";
    struct stat facts;
    ASSERT_EQ(stat(path.c_str(), &facts), 0);
    ASSERT_EQ(facts.st_size, 100);
    for (const int threads : {1, 3}) {
        TLineList hits;
        testing::ProblemLog problems;
        Search(SearchSettings{u"needle", false, false, 1252, threads}, hits, &problems)
            .Run(U16(mountPoint.path()), u".txt");
        EXPECT_EQ(hits.lines, std::vector<std::u16string>{U16(mountPoint.path() + "/plain.txt")}) << threads << " threads";
        const std::string told = "file " + path + ": Cannot read file \"" + path + "\". Input/output error";
        EXPECT_NE(std::find(problems.told.begin(), problems.told.end(), told), problems.told.end())
            << threads << " threads: " << ::testing::PrintToString(problems.told);
    }
}

}  // namespace
}  // namespace textsearch
