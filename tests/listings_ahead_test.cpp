// Folders read ahead of the walk: the walk must meet the very calls, counts
// and failures it meets alone, whatever the number of threads reading ahead,
// the bounds and the timing; a folder replaced after it was read ahead must
// be listed anew; and what is read ahead is the nearest in walk order first,
// never more than the bounds allow.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "listing_readers.h"
#include "test_support.h"
#include "io/open_folders.h"
#include "textsearch/host_path.h"
#include "walk/kelFindFile.h"
#include "walk/listings_ahead.h"
#include "walk_recording.h"

namespace textsearch {
namespace {

using testing::Call;
using testing::FsPath;
using testing::kSep;
using testing::TempFolder;
using testing::U16;
using testing::WalkRecorder;

std::string Numbered(const char* prefix, int number) {
    std::string name(prefix);
    name += std::to_string(number);
    return name;
}

// Folders deep and wide, empty ones, hidden ones, files among them and, on
// POSIX hosts, a link back up, a link across, a dangling link and a folder
// that cannot be listed (unless the tests run as root), which is returned.
std::string MakeTree(const TempFolder& tree, std::mt19937& random, int folders) {
    std::vector<std::string> made{""};
    for (int i = 0; i < folders; ++i) {
        const std::string& parent = made[random() % made.size()];
        made.push_back(parent + (random() % 7 == 0 ? ".d" : "d") + std::to_string(i) + "/");
        tree.MakeFolder(made.back());
        for (unsigned files = random() % 4; files > 0; --files)
            tree.Write(made.back() + "f" + std::to_string(files) + ".txt", "x");
    }
#ifndef _WIN32
    // Never from the top folder, whose ".." lies outside the tree.
    symlink("..", (tree / (made[1 + random() % (made.size() - 1)] + "up")).c_str());
    symlink((tree / made[random() % made.size()]).c_str(), (tree / (made[random() % made.size()] + "across")).c_str());
    symlink("nowhere", (tree / (made[random() % made.size()] + "dangling")).c_str());
    chmod((tree / made.back()).c_str(), 0);
#endif
    return tree / made.back();
}

TEST(ListingsAhead, TheWalkMeetsWhatItMeetsAloneWhateverTheReadersAndBounds) {
    std::mt19937 random(4242);
    struct Bounds {
        std::size_t listings;
        std::size_t bytes;
    };
    long readAhead = 0;
    for (const int folders : {5, 60, 600}) {
        TempFolder tree;
        const std::string locked = MakeTree(tree, random, folders);
        WalkRecorder alone;
        const std::int32_t count = alone.Walk(tree.path(), "*.*");
        for (const int threads : {1, 3, 8}) {
            for (const Bounds bounds : {Bounds{1, 1}, Bounds{2, 4096}, Bounds{1024, std::size_t{16} << 20}}) {
                testing::ListingReaders readers(threads, bounds.listings, bounds.bytes);
                WalkRecorder walk;
                EXPECT_EQ(walk.Walk(tree.path(), "*.*", &readers.ahead), count);
                ASSERT_EQ(walk.calls, alone.calls) << folders << " folders, " << threads << " threads";
                EXPECT_EQ(walk.failedFolders, alone.failedFolders);
                readAhead += readers.Read();
            }
        }
#ifndef _WIN32
        chmod(locked.c_str(), 0755);  // so that the tree can go
#endif
    }
    EXPECT_GT(readAhead, 0) << "nothing was read ahead";
}

// The walk reads ahead whatever was announced, then the folders it has not
// entered yet are changed before it comes to them: a file added or removed,
// the folder removed and made again (where the file system hands out the
// inode again, with the same identity), replaced by a new one, removed, or
// swapped for a file or a link. It must meet what stands there then, as
// alone, and take the listings read ahead of the folders left as they were.
TEST(ListingsAhead, AFolderChangedAfterItWasReadAheadIsListedAnew) {
    constexpr int kFolders = 24;
    constexpr int kWays = 9;
    const auto makeTree = [](const TempFolder& tree) {
        for (int i = 0; i < kFolders; ++i) {
            tree.Write(Numbered("s", i) + "/old.txt", "x");
#ifndef _WIN32
            // A link to a folder of its own elsewhere, which may go.
            tree.Write(Numbered("targets/t", i) + "/inside.txt", "x");
            symlink((tree / Numbered("targets/t", i)).c_str(), (tree / (Numbered("s", i) + "/to")).c_str());
#endif
        }
        tree.Write("elsewhere/other.txt", "x");
        // Named to come first where listings are sorted (NTFS).
        for (int i = 0; i < 3; ++i) tree.Write(Numbered("a", i) + ".txt", "x");
        testing::WaitUntilSettled();
    };
    // At the first file of the top folder, each subfolder not yet entered is
    // changed, in turn one of the ways, or left as it is.
    const auto changeTheRest = [](const TempFolder& tree, const TempFolder& aside, WalkRecorder& walk,
                                  ListingsAhead* ahead, int& changed, int& unchanged) {
        walk.act = [&tree, &aside, &walk, &changed, &unchanged, ahead](const Call& call, bool&) {
            if (call.kind != fkFile || changed >= 0 || FsPath(call.path).parent_path() != FsPath(tree.path())) return;
            if (ahead != nullptr)
                while (ahead->ReadOne()) {
                }
            changed = 0;
            unchanged = 0;
            for (int i = 0; i < kFolders; ++i) {
                const std::string name = Numbered("s", i);
                if (walk.Count(Call{tree / name, fkFolder}) > 0) continue;
                const std::filesystem::path folder = FsPath(tree / name);
                switch (changed++ % kWays) {
                    case 0: tree.Write(name + "/added.txt", "x"); break;
                    case 1: std::filesystem::remove(folder / "old.txt"); break;
                    case 2: {
                        // Made again until it is given its old inode, where that happens.
                        const std::u16string text = U16(tree / name) + kPathSeparator;
                        const FolderIdentity before = testing::StateNow(text).identity;
                        for (int tries = 0; tries < 8; ++tries) {
                            std::filesystem::remove_all(folder);
                            std::filesystem::create_directory(folder);
                            if (testing::StateNow(text).identity == before) break;
                        }
                        tree.Write(name + "/new.txt", "x");
                        break;
                    }
                    case 3:  // replaced by a new folder of that name
                        std::filesystem::rename(folder, FsPath(aside / name));
                        tree.Write(name + "/new.txt", "x");
                        break;
                    case 4: std::filesystem::remove_all(folder); break;
                    case 5:
                        std::filesystem::remove_all(folder);
                        tree.Write(name, "now a file");
                        break;
                    case 6:
#ifndef _WIN32
                        std::filesystem::remove_all(folder);
                        std::filesystem::create_directory_symlink(FsPath(tree / "elsewhere"), folder);
#endif
                        break;
                    case 7:  // what a link in it leads to goes, the folder itself unchanged
                        std::filesystem::remove_all(FsPath(tree / Numbered("targets/t", i)));
                        break;
                    default: ++unchanged; break;
                }
            }
        };
    };
    TempFolder aloneTree;
    const TempFolder aloneAside;
    makeTree(aloneTree);
    WalkRecorder alone;
    int changedAlone = -1;
    int unchangedAlone = 0;
    changeTheRest(aloneTree, aloneAside, alone, nullptr, changedAlone, unchangedAlone);
    const std::int32_t aloneCount = alone.Walk(aloneTree.path(), "*.*");

    TempFolder tree;
    const TempFolder aside;
    makeTree(tree);
    ListingsAhead ahead([](std::size_t) {});
    ahead.Begin();
    WalkRecorder walk;
    int changed = -1;
    int unchanged = 0;
    changeTheRest(tree, aside, walk, &ahead, changed, unchanged);
    const std::int32_t count = walk.Walk(tree.path(), "*.*", &ahead);
    ASSERT_GE(changed, kWays) << "too many folders came before the top folder's files";

    // The same calls, the tree's own name aside.
    auto renamed = alone.calls;
    for (Call& call : renamed) call.path.replace(0, aloneTree.path().size(), tree.path());
    EXPECT_EQ(walk.calls, renamed);
    EXPECT_EQ(count, aloneCount);
    EXPECT_EQ(walk.failedFolders.size(), alone.failedFolders.size());
    EXPECT_GE(ahead.Used(), static_cast<std::size_t>(unchanged)) << "a folder left as it was was read again";
}

TEST(ListingsAhead, ReadsTheNearestFirstAndNoMoreThanItsBounds) {
    TempFolder tree;
    for (const char* name : {"s1", "s2", "s3", "s4"}) tree.Write(std::string(name) + "/f.txt", "x");
    const std::u16string top = U16(tree.path()) + kPathSeparator;
    const auto folder = [&top](const char* name) { return top + U16(name) + kPathSeparator; };
    const auto subfolders =
        std::make_shared<testing::NamedSubfolders>(std::vector<std::u16string>{u"s1", u"s2", u"s3", u"s4"});
    testing::WaitUntilSettled();
    const auto take = [&folder](ListingsAhead& from, const char* name) {
        return from.Take(folder(name), testing::StateNow(folder(name)));
    };

    std::vector<std::size_t> arrivals;
    ListingsAhead ahead([&arrivals](std::size_t listings) { arrivals.push_back(listings); }, 2);
    ahead.Announce(top, subfolders);
    EXPECT_FALSE(ahead.HasWaiting()) << "read ahead before it began";

    ahead.Begin();
    ahead.Announce(top, subfolders);
    EXPECT_EQ(arrivals, std::vector<std::size_t>{2});
    EXPECT_TRUE(ahead.ReadOne());
    EXPECT_TRUE(ahead.ReadOne());
    EXPECT_FALSE(ahead.ReadOne()) << "more than two listings ahead";
    EXPECT_FALSE(ahead.HasWaiting());

    EXPECT_NE(take(ahead, "s1"), nullptr) << "the first subfolder was not read first";
    EXPECT_TRUE(ahead.HasWaiting()) << "a listing taken frees its room";
    EXPECT_EQ(take(ahead, "s3"), nullptr) << "s3 cannot have been read yet";
    subfolders->WalkTo(3);
    EXPECT_TRUE(ahead.ReadOne());  // s4: s3 is the walk's own now
    EXPECT_NE(take(ahead, "s2"), nullptr);
    EXPECT_NE(take(ahead, "s4"), nullptr);
    EXPECT_FALSE(ahead.ReadOne());

    // What lies under a folder the walk has left is dropped, read or not.
    subfolders->WalkTo(0);
    ahead.Announce(top, subfolders);
    EXPECT_TRUE(ahead.ReadOne());
    ahead.Passed(top);
    EXPECT_FALSE(ahead.HasWaiting());
    EXPECT_EQ(take(ahead, "s1"), nullptr);

    // However small the byte bound, one listing may be ahead, and no more.
    ListingsAhead tight([](std::size_t) {}, 8, 1);
    tight.Begin();
    tight.Announce(top, subfolders);
    EXPECT_TRUE(tight.ReadOne());
    EXPECT_FALSE(tight.ReadOne());
}

#if !defined(_WIN32) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Counts the calls of a walk and keeps nothing.
class CallCounter : public TWalkVisitor {
public:
    void Visit(const std::u16string&, std::int32_t, bool&) override { ++calls; }
    long calls = 0;
};

// The peak of the process's resident memory while `run` runs, in kB.
long PeakKilobytesDuring(const std::function<void()>& run) {
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from what is resident now
    run();
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
    return -1;
}

// The subfolders announced are held as the listings they come from: a walk
// with three threads reading ahead a folder of 200,000 subfolders peaks at
// the memory of the walk alone, within a few MB.
TEST(ListingsAhead, AFolderOfManySubfoldersCostsNoMoreMemoryReadAhead) {
    constexpr int kSubfolders = 200000;
    const TempFolder tree("/dev/shm");
    const std::string wide = tree.MakeFolder("wide");
    for (int i = 0; i < kSubfolders; ++i) ASSERT_EQ(mkdir((wide + "/d" + std::to_string(i)).c_str(), 0755), 0);
    testing::WaitUntilSettled();
    const auto walk = [&tree](ListingsAhead* ahead) {
        CallCounter counter;
        OpenFolders folders;
        FindFiles(U16(tree.path()), u"*.*", counter, folders, ahead);
        EXPECT_EQ(counter.calls, 2 * kSubfolders + 3);
    };
    // Large blocks each mapped of their own, as at the start of a process:
    // otherwise the first walk's would raise the threshold for the second.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    const long alone = PeakKilobytesDuring([&walk] { walk(nullptr); });
    testing::ListingReaders readers(3, 1024, std::size_t{16} << 20);
    const long ahead = PeakKilobytesDuring([&walk, &readers] { walk(&readers.ahead); });
    ASSERT_GT(alone, 0);
    EXPECT_LT(ahead - alone, 4096) << "alone " << alone << " kB, read ahead " << ahead << " kB";
    EXPECT_GT(readers.Read(), 1000) << "hardly anything was read ahead";
}
#endif

}  // namespace
}  // namespace textsearch
