// Trees deeper than the host's path limit and its limit of open handles, and
// deep trees entered through links: every file is met, in walk order, with
// a small stack.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "walk/kelFindFile.h"
#include "test_support.h"
#include "walk_recording.h"

namespace textsearch {
namespace {

using testing::kSep;
using testing::TempFolder;
using testing::Call;
using testing::ExpectedWalk;
using testing::WalkRecorder;

// A chain of `depth` folders named "d" under `root`, with a file f<level>.txt
// holding "needle" at every `every`-th level; built relative to each level,
// since the whole path is longer than the host takes.
void MakeChain(const std::string& root, int depth, int every) {
    int folder = open(root.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folder, 0);
    for (int level = 0; level < depth; ++level) {
        if (level % every == 0) {
            std::string name = "f";
            name.append(std::to_string(level)).append(".txt");
            const int file = openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ASSERT_GE(file, 0);
            ASSERT_EQ(write(file, "needle\n", 7), 7);
            close(file);
        }
        ASSERT_EQ(mkdirat(folder, "d", 0755), 0);
        const int next = openat(folder, "d", O_RDONLY | O_DIRECTORY);
        close(folder);
        ASSERT_GE(next, 0);
        folder = next;
    }
    close(folder);
}

void RemoveFilesIn(int folder) {
    DIR* dir = fdopendir(dup(folder));
    std::vector<std::string> files;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != ".." && name != "d") files.push_back(name);
    }
    closedir(dir);
    for (const std::string& name : files) unlinkat(folder, name.c_str(), 0);
}

// Takes the chain down one level at a time, with short paths only: the
// standard library cannot remove what its paths cannot name.
void RemoveChain(const std::string& root) {
    const int top = open(root.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(top, 0);
    for (;;) {
        const int d = openat(top, "d", O_RDONLY | O_DIRECTORY);
        if (d < 0) break;
        RemoveFilesIn(d);
        const bool deeper = renameat(d, "d", top, "next") == 0;
        close(d);
        ASSERT_EQ(unlinkat(top, "d", AT_REMOVEDIR), 0);
        if (!deeper) break;
        ASSERT_EQ(renameat(top, "next", top, "d"), 0);
    }
    close(top);
}

// Runs `job` on a thread whose stack is `bytes` long.
void OnSmallStack(std::size_t bytes, const std::function<void()>& job) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, bytes);
    pthread_t thread;
    auto run = [](void* argument) -> void* {
        (*static_cast<const std::function<void()>*>(argument))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&job)), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

TEST(DeepTree, EveryFileBelowThePathLimitIsMetOnASmallStack) {
    TempFolder tree;
    constexpr int kDepth = 3000;  // paths of 6,000 bytes, 3,000 folders open at once if each kept one
    MakeChain(tree.path(), kDepth, 100);
    WalkRecorder walk;
    std::int32_t count = -1;
    OnSmallStack(256 << 10, [&] { count = walk.Walk(tree.path(), ".txt"); });
    RemoveChain(tree.path());

    EXPECT_EQ(count, kDepth / 100);
    std::set<std::string> matched;
    std::string folder = tree.path();
    std::set<std::string> expected;
    for (int level = 0; level < kDepth; ++level) {
        if (level % 100 == 0) expected.insert(folder + kSep + "f" + std::to_string(level) + ".txt");
        folder += kSep + "d";
    }
    for (const Call& c : walk.calls) {
        if (c.kind == fkMatch) matched.insert(c.path);
    }
    EXPECT_EQ(matched, expected);
    // Each of the 3,001 levels: its first call, and one after its subfolder.
    EXPECT_EQ(walk.Count(fkFolder), 2 * kDepth + 1);
}

TEST(DeepTree, DeepFoldersReachedThroughLinksKeepTheWalkOrder) {
    // Two chains of 45 levels, each with a file per level; the first links
    // into the second at its 20th level, so that the walk goes 65 levels
    // deep, where folders high above hold no handle and are taken back on
    // the way up, also where ".." of a folder is not the one the walk came
    // from.
    TempFolder tree;
    std::string a = "a";
    std::string b = "b";
    std::string linkAt;
    for (int level = 0; level < 45; ++level) {
        tree.Write(a + "/file.txt", "x");
        tree.Write(b + "/other.txt", "x");
        if (level == 20) linkAt = tree / a;
        a.append("/a");
        b.append("/b");
    }
    ASSERT_EQ(symlink((tree / "b").c_str(), (linkAt + kSep + "link").c_str()), 0);
    std::vector<Call> expected;
    int files = 0;
    ExpectedWalk(tree.path(), expected, files);
    WalkRecorder walk;
    walk.Walk(tree.path(), "*.*");
    EXPECT_EQ(walk.calls, expected);
    EXPECT_EQ(walk.Count(Call{linkAt + kSep + "link" + kSep + "other.txt", fkMatch}), 1);
}

}  // namespace
}  // namespace textsearch
