// The search on several threads must give the very list the plain walk and
// MatchFile give, in the same order, and tell the same problems in the same
// order, whatever the number of workers and the timing: on random trees with
// files in every decoding, large files read in many pieces, more files than
// the search keeps undecided at once, links, link loops, named pipes, files
// that cannot be read and names that are not UTF-8.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <type_traits>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include "fuse_mount.h"
#endif
#include "page_cache.h"
#include "random_tree.h"
#include "search/runner.h"
#include "search_outcome.h"
#include "search/search_run.h"
#include "test_support.h"
#include "textsearch/code_page.h"
#include "textsearch/search.h"
#include "walk/kelFindFile.h"

namespace textsearch {
namespace {

using testing::TempFolder;
using testing::U16;
using testing::U8;

using namespace std::string_literals;

using Outcome = testing::SearchOutcome;
using testing::ProblemLog;

Outcome Searched(const std::string& folder, const std::u16string& text, bool ignoreCase, int threads) {
    return testing::SearchedFor(folder, text, ignoreCase, threads, SystemAnsiCodePage());
}

std::vector<std::u16string> ByMatchFile(const std::string& folder, const std::u16string& text, bool ignoreCase) {
    TLineList hits;
    ResultLines = &hits;
    StoreSearchSettings(text, false, ignoreCase);
    FindFiles(U16(folder), u"*.*", MatchFile);
    ResultLines = nullptr;
    return hits.lines;
}

TEST(ParallelSearch, GivesTheListOfTheWalkAloneAtAnyNumberOfWorkers) {
    std::mt19937 random(5150);
    for (const int files : {1, 3, 60, 300, 5000}) {
        TempFolder tree;
        testing::MakeRandomTree(tree, random, files);
        for (const bool ignoreCase : {false, true}) {
            const std::u16string text = ignoreCase ? u"NEEDLE" : u"needle";
            const std::vector<std::u16string> expected = ByMatchFile(tree.path(), text, ignoreCase);
            const Outcome alone = Searched(tree.path(), text, ignoreCase, 1);
            ASSERT_EQ(alone.hits, expected) << files << " files";
            for (const int workers : {2, 3, 4, 5, 6, 7, 8, 64}) {
                const Outcome parallel = Searched(tree.path(), text, ignoreCase, workers);
                ASSERT_EQ(parallel.hits, expected) << workers << " workers, " << files << " files";
                EXPECT_EQ(parallel.problems, alone.problems) << workers << " workers";
                EXPECT_EQ(parallel.count, alone.count) << workers << " workers";
            }
        }
    }
}

// A warm search hands out its work by folders and runs of files: its
// threads sleep a few times a folder at the most (more threads than cores
// sleep more), not once a file, and with descriptors to spare no folder is
// opened twice.
TEST(ParallelSearch, AWarmSearchSleepsAFewTimesAFolderAtTheMost) {
    TempFolder tree;
    constexpr int kFolders = 100;
    for (int folder = 0; folder < kFolders; ++folder)
        for (int file = 0; file < 30; ++file)
            tree.Write("f" + std::to_string(folder) + "/g" + std::to_string(file) + ".txt",
                       file == 7 ? "a needle" : "no such word");
    const Outcome alone = Searched(tree.path(), u"needle", false, 1);  // and the tree is warm
    for (const int threads : {2, 8, 64}) {
        ProblemLog problems;
        TLineList hits;
        Search search(SearchSettings{u"needle", false, false, 1252, threads}, hits, &problems);
        search.Run(U16(tree.path()), u"*.*");
        EXPECT_EQ(hits.lines, alone.hits) << threads << " threads";
        const SearchCounts counts = search.Counts();
        EXPECT_EQ(counts.foldersListed, kFolders + 1) << threads << " threads";
        EXPECT_EQ(counts.foldersOpenedAgain, 0u) << threads << " threads";
        // Once a file would be 3,000. A read that waits for the storage
        // hands its core to a thread standing by, which sleeps again after:
        // where reads wait (under Wine every overlapped read is pending),
        // those sleeps come beside.
        EXPECT_LE(counts.sleeps, 4u * (kFolders + 1) + static_cast<unsigned>(threads) + 2 * counts.storageWaits)
            << threads << " threads, " << counts.storageWaits << " waits";
    }
}

// Down a chain of folders no two folders can be listed at once: the thread
// that lists one decides its file and lists the next itself, where waking
// another for it would have the two take turns sleeping at every level.
TEST(ParallelSearch, DownAChainOfFoldersNoThreadSleepsAtEveryLevel) {
    TempFolder tree;
    constexpr int kLevels = 100;
    std::string level;
    for (int i = 0; i < kLevels; ++i) {
        level += "d/";
        tree.Write(level + "f.txt", i == kLevels - 1 ? "a needle" : "no such word");
    }
    const Outcome alone = Searched(tree.path(), u"needle", false, 1);  // and the tree is warm
    for (const int threads : {2, 8}) {
        TLineList hits;
        Search search(SearchSettings{u"needle", false, false, 1252, threads}, hits);
        search.Run(U16(tree.path()), u"*.*");
        EXPECT_EQ(hits.lines, alone.hits) << threads << " threads";
        const SearchCounts counts = search.Counts();
        EXPECT_LE(counts.sleeps, static_cast<unsigned>(threads) + 10 + 2 * counts.storageWaits)
            << threads << " threads, " << counts.storageWaits << " waits";
    }
}

#ifndef _WIN32
int ThreadsOfThisProcess() {
    return static_cast<int>(std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                                          std::filesystem::directory_iterator()));
}

// The threads of this process, seen as each hit is handed on.
class ThreadsAtEachHit : public TResultLines {
public:
    void Clear() override {}
    void Append(const std::u16string&) override {
        most = std::max(most, ThreadsOfThisProcess());
        ++hits;
    }
    int most = 0;
    int hits = 0;
};

// A search of one file starts no thread: the walk's own decides it once it
// is over. With files waiting, workers start, no more than asked.
TEST(ParallelSearch, StartsWorkersOnlyWhenFilesWait) {
    for (const int files : {1, 400}) {
        TempFolder tree;
        for (int i = 0; i < files; ++i) tree.Write("hits/f" + std::to_string(i) + ".txt", "a needle\n");
        const int before = ThreadsOfThisProcess();
        ThreadsAtEachHit seen;
        SearchSettings settings{u"needle", false, false, 1252, 4};
        EXPECT_EQ(Search(settings, seen, nullptr).Run(U16(tree.path()), u"*.*"), files);
        ASSERT_EQ(seen.hits, files);
        if (files == 1) {
            EXPECT_EQ(seen.most, before);
        } else {
            EXPECT_GT(seen.most, before) << "no worker for " << files << " files";
            EXPECT_LE(seen.most, before + 4 + 16) << "more workers than the storage wants";
        }
    }
}
#endif

#ifndef _WIN32
// On a share whose every request waits 2 ms the search keeps many requests
// in flight, with as many threads as the round trip wants: up to 256 in all,
// or as many as it was given when more, beside the caller's own.
TEST(ParallelSearch, OnAShareTheThreadsStayWithinTheirBound) {
    TempFolder tree;
    for (int i = 0; i < 3000; ++i)
        tree.Write("d" + std::to_string(i % 30) + "/f" + std::to_string(i) + ".txt", i % 10 == 0 ? "a needle" : "hay");
    for (const int threads : {8, 1024}) {
        const TempFolder mountPoint;
        const testing::FuseMount share(TEXTSEARCH_SHARE_FS_PATH,
                                       {tree.path(), mountPoint.path(), "--round-trip-ms", "2", "--stats", "/dev/null"},
                                       mountPoint.path());
        if (!share.Mounted()) GTEST_SKIP() << "FUSE would not mount here";
        std::atomic<bool> searching{true};
        std::atomic<int> most{0};
        std::thread sampler([&] {
            while (searching) {
                most = std::max(most.load(), ThreadsOfThisProcess());
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        // Counted once the sampler runs: it, and any thread a sanitizer's
        // runtime starts beside the first thread made, are not the search's.
        const int before = ThreadsOfThisProcess();
        ThreadsAtEachHit seen;
        Search(SearchSettings{u"needle", false, false, 1252, threads}, seen, nullptr).Run(U16(mountPoint.path()), u"*.*");
        searching = false;
        sampler.join();
        EXPECT_EQ(seen.hits, 300) << threads << " threads";
        const int bound = std::max(threads, 256);
        EXPECT_GT(std::max(most.load(), seen.most), before + 16) << threads << " threads: no more than on a disk";
        EXPECT_LE(most.load(), before + bound) << threads << " threads";
        EXPECT_LE(seen.most, before + bound) << threads << " threads";
    }
}
#endif

// With the files on the disk and not in the page cache, workers stand in
// for those that wait for it: still the list, the problems and the count of
// the walk alone, at every number of workers.
TEST(ParallelSearch, GivesTheListOfTheWalkAloneWhenReadsWaitForTheDisk) {
    std::mt19937 random(8086);
    TempFolder tree;
    testing::MakeRandomTree(tree, random, 400);
    const std::vector<std::u16string> expected = ByMatchFile(tree.path(), u"needle", false);
    const Outcome alone = Searched(tree.path(), u"needle", false, 1);
    ASSERT_EQ(alone.hits, expected);
    for (int workers = 2; workers <= 8; ++workers) {
        if (!testing::EvictFromPageCache(tree.path())) GTEST_SKIP() << "the page cache cannot be emptied here";
        const Outcome parallel = Searched(tree.path(), u"needle", false, workers);
        ASSERT_EQ(parallel.hits, expected) << workers << " workers";
        EXPECT_EQ(parallel.problems, alone.problems) << workers << " workers";
        EXPECT_EQ(parallel.count, alone.count) << workers << " workers";
    }
}

#ifndef _WIN32
// Files that vanish, come back, shrink to nothing, turn into a named pipe or
// lose the word while searches of `searched` run, and so between being
// listed (read ahead or not) and being read: only those files' own answers
// may change. Every other file is answered as by the walk alone, in walk
// order, no problem is told of any other file, and no search hangs on a
// pipe. The tree is `tree`, which `searched` shows (itself, or a share of
// it); `beforeEach` runs before each search and says whether it could.
void ExpectOnlyTheChurnedAnswersToChange(const TempFolder& tree, const std::string& searched,
                                         const std::function<bool()>& beforeEach) {
    std::vector<std::string> churned;
    for (int i = 0; i < 24; ++i) {
        std::string name = "c";
        name += std::to_string(i % 4);
        name += "/churn";
        name += std::to_string(i);
        name += ".txt";
        tree.Write(name, "a needle");
        churned.push_back(tree / name);
    }
    const auto churns = [](const std::string& text) { return text.find("/churn") != std::string::npos; };
    const auto steady = [&churns](const auto& answers) {
        std::decay_t<decltype(answers)> kept;
        for (const auto& answer : answers) {
            if constexpr (std::is_same_v<std::decay_t<decltype(answer)>, std::u16string>) {
                if (!churns(U8(answer))) kept.push_back(answer);
            } else if (!churns(answer)) {
                kept.push_back(answer);
            }
        }
        return kept;
    };
    const std::vector<std::u16string> expected = steady(ByMatchFile(searched, u"needle", false));
    const std::vector<std::string> expectedProblems = steady(Searched(searched, u"needle", false, 1).problems);

    const auto put = [](const std::string& path, const char* text) {
        if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
            std::fputs(text, file);
            std::fclose(file);
        }
    };
    std::atomic<bool> stop{false};
    std::thread churn([&] {
        for (unsigned round = 0; !stop.load(); ++round) {
            for (const std::string& path : churned) {
                switch (round % 5) {
                    case 0: unlink(path.c_str()); break;  // gone
                    case 1: put(path, "a needle"); break;
                    case 2: truncate(path.c_str(), 0); break;
                    case 3:
                        unlink(path.c_str());
                        mkfifo(path.c_str(), 0600);
                        break;
                    default:
                        unlink(path.c_str());
                        put(path, "no such word");
                        break;
                }
            }
        }
    });
    bool could = true;
    for (int workers = 2; workers <= 8 && could; ++workers) {
        could = beforeEach();
        const Outcome parallel = Searched(searched, u"needle", false, workers);
        EXPECT_EQ(steady(parallel.hits), expected) << workers << " workers";
        EXPECT_EQ(steady(parallel.problems), expectedProblems) << workers << " workers";
    }
    stop = true;
    churn.join();
    if (!could) GTEST_SKIP() << "the page cache cannot be emptied here";
}

TEST(ParallelSearch, FilesThatChangeDuringTheSearchChangeOnlyTheirOwnAnswers) {
    std::mt19937 random(2718);
    TempFolder tree;
    testing::MakeRandomTree(tree, random, 400);
    ExpectOnlyTheChurnedAnswersToChange(tree, tree.path(), [&tree] { return testing::EvictFromPageCache(tree.path()); });
}

// A share of the tree (the share benchmark's FUSE model, every request
// answered after a round trip of half a millisecond): every request waits,
// and the search keeps many in flight, spread over folders, with the
// folders listed ahead. The list and the problems are those of the walk
// alone, in walk order, and files that change on the share mid-search
// change only their own answers.
TEST(ParallelSearch, OnAShareGivesTheListOfTheWalkAlone) {
    std::mt19937 random(1729);
    TempFolder tree;
    testing::MakeRandomTree(tree, random, 600);
    const TempFolder mountPoint;
    const testing::FuseMount share(TEXTSEARCH_SHARE_FS_PATH,
                                   {tree.path(), mountPoint.path(), "--round-trip-ms", "0.5", "--stats", "/dev/null"}, mountPoint.path());
    if (!share.Mounted()) GTEST_SKIP() << "FUSE would not mount here";
    const Outcome alone = Searched(mountPoint.path(), u"needle", false, 1);
    ASSERT_GT(alone.hits.size(), 10u);
    EXPECT_EQ(alone.hits, ByMatchFile(mountPoint.path(), u"needle", false));
    for (const int workers : {2, 3, 8}) {
        const Outcome parallel = Searched(mountPoint.path(), u"needle", false, workers);
        EXPECT_EQ(parallel.hits, alone.hits) << workers << " workers";
        EXPECT_EQ(parallel.problems, alone.problems) << workers << " workers";
        EXPECT_EQ(parallel.count, alone.count) << workers << " workers";
    }
    ExpectOnlyTheChurnedAnswersToChange(tree, mountPoint.path(), [] { return true; });
}
#endif

#ifndef _WIN32
// A share whose client keeps nothing it learns (every name is looked up
// anew each time): the workers open each file through a handle of its
// folder, so a search looks up no more names than the walk alone, however
// deep the tree; by their whole paths each file would cost a lookup for
// every folder above it.
TEST(ParallelSearch, OnAShareLooksUpNoMoreThanTheWalkAlone) {
    TempFolder tree;
    std::string folder;
    for (int depth = 0; depth < 6; ++depth) {
        folder += "level" + std::to_string(depth) + "/";
        for (int i = 0; i < 40; ++i) tree.Write(folder + "f" + std::to_string(i) + ".txt", i % 4 == 0 ? "a needle" : "hay");
    }
    const TempFolder statsFolder;
    const std::string stats = statsFolder / "stats";
    const auto lookups = [&](int threads) -> long {
        {
            const TempFolder mountPoint;
            const testing::FuseMount share(TEXTSEARCH_SHARE_FS_PATH,
                                           {tree.path(), mountPoint.path(), "--cache-s", "0", "--stats", stats},
                                           mountPoint.path());
            if (!share.Mounted()) return -1;
            EXPECT_EQ(Searched(mountPoint.path(), u"needle", false, threads).hits.size(), 60u) << threads;
        }
        const std::string told = TempFolder::Read(stats);
        const std::size_t at = told.find("lookups ");
        return at == std::string::npos ? -1 : std::stol(told.substr(at + 8));
    };
    const long alone = lookups(1);
    if (alone < 0) GTEST_SKIP() << "FUSE would not mount here";
    for (const int threads : {3, 8}) EXPECT_LE(lookups(threads), alone + alone / 10) << threads << " threads";
}
#endif

#ifndef _WIN32
// The entries of `folder` in the order its listing yields them.
std::vector<std::string> ListingOrder(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    return names;
}

// Takes the hits, and holds the search at the first one (the walk's thread
// hands them on) while `atFirst` runs.
class HeldAtFirstHit : public TResultLines {
public:
    explicit HeldAtFirstHit(std::function<void()> atFirst) : atFirst_(std::move(atFirst)) {}
    void Clear() override { lines.clear(); }
    void Append(const std::u16string& line) override {
        if (lines.empty()) atFirst_();
        lines.push_back(line);
    }
    std::vector<std::u16string> lines;

private:
    std::function<void()> atFirst_;
};

// While a search of a tree (or of a share that mirrors it) is held in one
// folder (more files with the word than it keeps undecided at once), the
// folders it will enter next have been read ahead; then one is given a
// file, one loses its file, one is removed and made again (with its old
// inode, where the file system hands that out), one is left alone, and the
// search is held a little longer than a listing read ahead is taken on
// storage whose folder times cannot tell. Each folder must be listed as it
// is when the walk comes to it: the list and the problems are those of the
// walk alone in the tree as it is then. `searchedFolder` is made for each
// run, with the tree settled and not in the page cache: its path, or empty
// where it cannot be.
void ExpectFoldersChangedWhileTheWalkIsHeldListedAsTheyAreThen(
    const TempFolder& tree, const std::function<std::shared_ptr<const std::string>()>& searchedFolder) {
    // More files than the window the search is given here holds, twice
    // over (some 32 bytes of it each); on a share, many round trips.
    constexpr int kHeldFiles = 4200;
    constexpr std::size_t kWindowBytes = 64 << 10;
    constexpr int kChanged = 4;
    tree.MakeFolder("p");
    tree.MakeFolder("q");
    // The folder listed first holds more files than the search keeps
    // listed and not handed on, so that on a share the storage is found
    // slow before the second is listed; the second, held at its first hit,
    // holds as many before the subfolders that change.
    const std::vector<std::string> top = ListingOrder(tree.path());
    for (int i = 0; i < kHeldFiles; ++i) tree.Write(top[0] + "/s" + std::to_string(i), "x");
    const std::string held = top[1] + "/";
    for (int i = 0; i < kHeldFiles + kChanged; ++i) tree.Write(held + "e" + std::to_string(i), "a needle");
    // The names listed last become the folders that change: the files come first.
    std::vector<std::string> changed = ListingOrder(tree / held);
    changed.erase(changed.begin(), changed.end() - kChanged);
    const auto makeChanged = [&] {
        for (const std::string& name : changed) {
            std::filesystem::remove_all(tree / (held + name));
            tree.Write(held + name + "/old.txt", "a needle");
        }
    };
    makeChanged();
    std::vector<std::string> listed = ListingOrder(tree / held);
    listed.erase(listed.begin(), listed.end() - kChanged);
    if (listed != changed) GTEST_SKIP() << "this file system does not keep a name's place in its listing";

    const auto change = [&] {
        // Time for the folders announced to be read ahead.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        tree.Write(held + changed[0] + "/new.txt", "a needle");
        std::filesystem::remove(tree / (held + changed[1] + "/old.txt"));
        const std::string again = tree / (held + changed[2]);
        struct stat before;
        stat(again.c_str(), &before);
        for (int tries = 0; tries < 8; ++tries) {
            std::filesystem::remove_all(again);
            std::filesystem::create_directory(again);
            struct stat after;
            if (stat(again.c_str(), &after) == 0 && after.st_ino == before.st_ino) break;
        }
        tree.Write(held + changed[2] + "/new.txt", "a needle");
        std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    };
    for (const int workers : {3, 8}) {
        makeChanged();
        const std::shared_ptr<const std::string> searched = searchedFolder();
        if (searched == nullptr) GTEST_SKIP() << "the tree cannot be searched afresh here";
        HeldAtFirstHit hits(change);
        ProblemLog problems;
        MakeParallelRunner(SearchSettings{u"needle", false, false, SystemAnsiCodePage(), workers}, hits, &problems,
                           kWindowBytes)
            ->Run(U16(*searched), u"*.*");
        const Outcome alone = testing::Rerooted(Searched(tree.path(), u"needle", false, 1), tree.path(), *searched);
        EXPECT_EQ(hits.lines.size(), alone.hits.size()) << workers << " workers";
        EXPECT_EQ(hits.lines, alone.hits) << workers << " workers";
        EXPECT_EQ(problems.told, alone.problems) << workers << " workers";
    }
}

TEST(ParallelSearch, FoldersChangedWhileTheWalkIsHeldAreListedAsTheyAreThen) {
    TempFolder tree;
    ExpectFoldersChangedWhileTheWalkIsHeldListedAsTheyAreThen(tree, [&tree]() -> std::shared_ptr<const std::string> {
        if (!testing::EvictFromPageCache(tree.path())) return nullptr;
        return std::make_shared<const std::string>(tree.path());
    });
}

// The same on a share whose client keeps what it learns of attributes for
// 20 s, as sshfs does, while each listing it asks for is fresh, and on one
// whose server's clock is 10 s behind this machine's and keeps whole
// seconds: there a folder's times say nothing of what changed since, and a
// listing read ahead more than a second before the walk comes to it is
// read again.
TEST(ParallelSearch, FoldersChangedOnAShareWhileTheWalkIsHeldAreListedAsTheyAreThen) {
    for (const std::vector<std::string>& client : {std::vector<std::string>{"--cache-s", "20"},
                                                   std::vector<std::string>{"--clock-behind-s", "10"}}) {
        SCOPED_TRACE(client[0]);
        TempFolder tree;
        ExpectFoldersChangedWhileTheWalkIsHeldListedAsTheyAreThen(
            tree, [&tree, &client]() -> std::shared_ptr<const std::string> {
                // A fresh mount: nothing kept from the run before.
                struct Mounted {
                    TempFolder mountPoint;
                    std::unique_ptr<testing::FuseMount> share;
                    std::string path;
                };
                auto mounted = std::make_shared<Mounted>();
                std::vector<std::string> arguments = {tree.path(), mounted->mountPoint.path(), "--round-trip-ms",
                                                      "0.5", "--stats", "/dev/null"};
                arguments.insert(arguments.end(), client.begin(), client.end());
                mounted->share = std::make_unique<testing::FuseMount>(TEXTSEARCH_SHARE_FS_PATH, arguments,
                                                                      mounted->mountPoint.path());
                if (!mounted->share->Mounted()) return nullptr;
                mounted->path = mounted->mountPoint.path();
                return std::shared_ptr<const std::string>(mounted, &mounted->path);
            });
    }
}
#endif

#ifndef _WIN32
// The soft limit of open descriptors lowered to leave only `spare` free,
// until the object goes.
class FewDescriptors {
public:
    explicit FewDescriptors(int spare) {
        getrlimit(RLIMIT_NOFILE, &before_);
        const auto open = std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                        std::filesystem::directory_iterator());
        rlimit lowered = before_;
        lowered.rlim_cur = static_cast<rlim_t>(open + spare);
        setrlimit(RLIMIT_NOFILE, &lowered);
    }
    ~FewDescriptors() { setrlimit(RLIMIT_NOFILE, &before_); }
    FewDescriptors(const FewDescriptors&) = delete;
    FewDescriptors& operator=(const FewDescriptors&) = delete;

private:
    rlimit before_{};
};

// Under a limit of open descriptors that leaves no folder handle to share
// with the workers, a folder swapped for a link to a folder outside the
// tree while its files wait still has its own files searched, those the
// walk listed: no file is opened by its path while the walk goes on, where
// the link would lead it outside.
TEST(ParallelSearch, AFolderSwappedForALinkWhileItsFilesWaitHasItsOwnFilesSearched) {
    TempFolder tree;
    const TempFolder outside;
    for (int i = 0; i < 3000; ++i) {
        tree.Write("swapped/f" + std::to_string(i) + ".txt", "inside");
        outside.Write("f" + std::to_string(i) + ".txt", "outside");
    }
    // The folder's first file is a hit, handed on while the others wait.
    const std::string first = ListingOrder(tree / "swapped").front();
    tree.Write("swapped/" + first, "outside");
    const std::string swapped = tree / "swapped";
    const std::string aside = tree / "swapped.aside";
    for (const int workers : {3, 8}) {
        HeldAtFirstHit hits([&] {
            ASSERT_EQ(rename(swapped.c_str(), aside.c_str()), 0);
            ASSERT_EQ(symlink(outside.path().c_str(), swapped.c_str()), 0);
        });
        ProblemLog problems;
        {
            const FewDescriptors few(24);
            Search(SearchSettings{u"outside", false, false, 1252, workers}, hits, &problems).Run(U16(tree.path()), u"*.*");
        }
        EXPECT_EQ(hits.lines, std::vector<std::u16string>{U16(swapped + "/" + first)}) << workers << " workers";
        EXPECT_EQ(problems.told, std::vector<std::string>{}) << workers << " workers";
        unlink(swapped.c_str());
        rename(aside.c_str(), swapped.c_str());
    }
}

// Short of descriptors on a share whose every request waits, the search
// keeps as many requests in flight as its descriptors allow, more than the
// walk alone's one, and lists what the walk alone lists.
TEST(ParallelSearch, ShortOfDescriptorsOnAShareKeepsSeveralRequestsInFlight) {
    std::mt19937 random(2718);
    TempFolder tree;
    testing::MakeRandomTree(tree, random, 300);
    const Outcome alone = Searched(tree.path(), u"needle", false, 1);
    const TempFolder statsFolder;
    const std::string stats = statsFolder / "stats";
    for (const int spare : {12, 20}) {
        for (const int threads : {3, 8, 64}) {
            Outcome outcome;
            {
                const TempFolder mountPoint;
                const testing::FuseMount share(
                    TEXTSEARCH_SHARE_FS_PATH,
                    {tree.path(), mountPoint.path(), "--round-trip-ms", "0.5", "--stats", stats}, mountPoint.path());
                if (!share.Mounted()) GTEST_SKIP() << "FUSE would not mount here";
                const FewDescriptors few(spare);
                outcome = testing::Rerooted(Searched(mountPoint.path(), u"needle", false, threads), mountPoint.path(),
                                            tree.path());
            }
            const std::string told = TempFolder::Read(stats);
            const std::size_t at = told.find("most in flight ");
            ASSERT_NE(at, std::string::npos) << told;
            EXPECT_GT(std::stol(told.substr(at + 15)), 1) << spare << " descriptors spare, " << threads << " threads";
            EXPECT_EQ(outcome, alone) << spare << " descriptors spare, " << threads << " threads";
        }
    }
}
#endif

TEST(ParallelSearch, ProblemsComeInWalkOrderWithTheHits) {
    // A sink that notes hits into the same log as the problems.
    TempFolder tree;
    std::mt19937 random(77);
    testing::MakeRandomTree(tree, random, 200);
    struct Log : TResultLines, ProblemLog {
        void Clear() override {}
        void Append(const std::u16string& line) override { told.push_back("hit " + U8(line)); }
    };
    std::vector<std::string> expected;
    for (const int threads : {1, 2, 3, 8}) {
        Log log;
        Search(SearchSettings{u"needle", false, false, 1252, threads}, log, &log).Run(U16(tree.path()), u"*.*");
        if (threads == 1) expected = log.told;
        EXPECT_EQ(log.told, expected) << threads << " threads";
    }
}

}  // namespace
}  // namespace textsearch
