// Large files searched block by block by the workers of a search: the same
// answers as one thread gives, memory and reads that do not grow with a
// file's size, however large it claims to be.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "test_support.h"
#include "textsearch/search.h"

namespace textsearch {
namespace {

using testing::TempFolder;
using testing::U16;
using testing::U8;

// Above the size from which a file is searched in blocks.
constexpr std::size_t kLarge = std::size_t{65} << 20;

struct Outcome {
    std::vector<std::string> hits;
    std::vector<std::string> failures;
};

class Failures : public TSearchProblems {
public:
    void FileFailed(const std::u16string& path, const Exception&) override { paths.push_back(U8(path)); }
    void FolderFailed(const std::u16string& folder, const std::u16string&) override { paths.push_back(U8(folder)); }
    std::vector<std::string> paths;
};

Outcome SearchWith(const std::string& folder, const std::string& text, bool useUtf8, int threads) {
    SearchSettings settings;
    settings.searchText = U16(text);
    settings.useUtf8 = useUtf8;
    settings.codePage = 1252;
    settings.threads = threads;
    TLineList hits;
    Failures failures;
    Search(settings, hits, &failures).Run(U16(folder), u"*.*");
    Outcome outcome;
    for (const auto& line : hits.lines) outcome.hits.push_back(U8(line));
    outcome.failures = failures.paths;
    return outcome;
}

// Log lines of plain ASCII, `size` bytes.
std::string Lines(std::size_t size) {
    std::string text;
    text.reserve(size);
    while (text.size() + 81 <= size) text.append(80, 'x').push_back('\n');
    text.append(size - text.size(), 'y');
    return text;
}

TEST(LargeFiles, EveryThreadCountListsWhatOneThreadLists) {
    TempFolder tree;
    const std::string lines = Lines(kLarge);
    const std::string atEnd = tree.Write("at-end.txt", lines + "needle");
    tree.Write("nowhere.txt", lines);
    std::string afterNul = lines + "needle";
    afterNul[std::size_t{3} << 20] = '\0';  // the text ends in the fourth block
    tree.Write("after-nul.txt", afterNul);
    // A hit in the first block, and a byte that is not UTF-8 in the last.
    const std::string illFormed = tree.Write("ill-formed.txt", "needle " + lines + "\xFF");
    for (const bool useUtf8 : {false, true}) {
        const Outcome alone = SearchWith(tree.path(), "needle", useUtf8, 1);
        std::vector<std::string> expected{atEnd};
        if (!useUtf8) expected.push_back(illFormed);
        std::vector<std::string> sorted = alone.hits;
        std::sort(sorted.begin(), sorted.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(sorted, expected) << "useUtf8 " << useUtf8;
        for (const int threads : {2, 3, 8}) {
            const Outcome together = SearchWith(tree.path(), "needle", useUtf8, threads);
            EXPECT_EQ(together.hits, alone.hits) << threads << " threads, useUtf8 " << useUtf8;
            EXPECT_TRUE(together.failures.empty()) << threads << " threads";
        }
    }
}

// A sparse file of `size` bytes that begins with `head`: zeros after it.
bool MakeSparse(const std::string& path, const std::string& head, std::uint64_t size) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    const bool made = write(fd, head.data(), head.size()) == static_cast<ssize_t>(head.size()) &&
                      ftruncate(fd, static_cast<off_t>(size)) == 0;
    close(fd);
    return made;
}

// A folder in memory: tmpfs takes files of up to 8 EiB, as few disks do.
class InMemoryFolder {
public:
    InMemoryFolder() {
        char pattern[] = "/dev/shm/textsearch-XXXXXX";
        if (mkdtemp(pattern) != nullptr) path_ = pattern;
    }
    ~InMemoryFolder() {
        for (const std::string& file : files_) unlink(file.c_str());
        if (!path_.empty()) rmdir(path_.c_str());
    }
    const std::string& path() const { return path_; }
    std::string File(const std::string& name) {
        files_.push_back(path_ + "/" + name);
        return files_.back();
    }

private:
    std::string path_;
    std::vector<std::string> files_;
};

TEST(LargeFiles, SparseFilesOfAnySizeAreDecidedAsByOneThread) {
    InMemoryFolder folder;
    ASSERT_FALSE(folder.path().empty()) << "no folder under /dev/shm";
    struct Case {
        const char* name;
        std::string head;
        std::uint64_t size;
        bool hit;  // the text ends at the first zero
    };
    const Case cases[] = {
        {"100TiB-empty.txt", "", std::uint64_t{100} << 40, false},
        {"4EiB-empty.txt", "", std::uint64_t{4} << 60, false},
        {"4EiB-text.txt", "some text, then the zeros", std::uint64_t{4} << 60, false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(MakeSparse(folder.File(c.name), c.head, c.size)) << c.name;
    }
    for (const bool useUtf8 : {false, true}) {
        for (const int threads : {1, 3}) {
            const Outcome outcome = SearchWith(folder.path(), "needle", useUtf8, threads);
            EXPECT_TRUE(outcome.hits.empty()) << threads << " threads, useUtf8 " << useUtf8;
            EXPECT_TRUE(outcome.failures.empty()) << threads << " threads, useUtf8 " << useUtf8;
        }
    }
    // A hit before the zeros is found at once where the bytes are the text.
    const std::string hit = folder.File("4EiB-hit.txt");
    ASSERT_TRUE(MakeSparse(hit, "a needle, then the zeros", std::uint64_t{4} << 60));
    for (const int threads : {1, 3}) EXPECT_EQ(SearchWith(folder.path(), "needle", false, threads).hits,
                                               std::vector<std::string>{hit}) << threads << " threads";
}

// The bytes this process has read so far.
std::uint64_t BytesRead() {
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value)
        if (key == "rchar:") return value;
    return 0;
}

TEST(LargeFiles, BlocksStopBeingReadWhereTheTextEnds) {
    TempFolder tree;
    // The text ends at byte 6; the rest, to a GiB, is zeros.
    ASSERT_TRUE(MakeSparse(tree / "early-nul.txt", "abcdef", std::uint64_t{1} << 30));
    for (const bool useUtf8 : {false, true}) {
        const std::uint64_t before = BytesRead();
        EXPECT_TRUE(SearchWith(tree.path(), "needle", useUtf8, 3).hits.empty());
        // A block for each thread at most, and the first pieces.
        EXPECT_LT(BytesRead() - before, std::uint64_t{16} << 20) << "useUtf8 " << useUtf8;
    }
}

}  // namespace
}  // namespace textsearch
