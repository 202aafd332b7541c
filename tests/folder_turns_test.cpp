// The files of a search's window are handed out in walk order, or on slow
// storage one folder after another, each exactly once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "search/folder_turns.h"

namespace textsearch {
namespace {

// Files 0-3 in one folder, 4-5 in the next, 6 alone, 7-8 in a fourth.
void AddFolders(FolderTurns& turns) {
    const bool sameFolder[] = {false, true, true, true, false, true, false, false, true};
    for (std::uint64_t number = 0; number < std::size(sameFolder); ++number) turns.Add(number, sameFolder[number]);
}

std::vector<std::uint64_t> TakeAll(FolderTurns& turns, bool spread) {
    std::vector<std::uint64_t> taken;
    while (!turns.Empty()) taken.push_back(turns.Take(spread));
    return taken;
}

TEST(FolderTurns, HandsOutInWalkOrderOrOneFolderAfterAnother) {
    FolderTurns inOrder;
    AddFolders(inOrder);
    EXPECT_EQ(TakeAll(inOrder, false), (std::vector<std::uint64_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));

    FolderTurns spread;
    AddFolders(spread);
    EXPECT_EQ(TakeAll(spread, true), (std::vector<std::uint64_t>{0, 4, 6, 7, 1, 5, 8, 2, 3}));
}

// The walk goes on adding while files are taken, to the newest folder and
// to new ones; what is taken first may be spread, then in order: every
// file comes out once.
TEST(FolderTurns, EveryFileOnceWhileTheWalkAddsMore) {
    FolderTurns turns;
    std::vector<std::uint64_t> taken;
    std::uint64_t next = 0;
    for (int round = 0; round < 200; ++round) {
        for (int i = 0; i < round % 7; ++i, ++next) turns.Add(next, (next * 7919) % 5 != 0);
        for (int i = 0; i < round % 5 && !turns.Empty(); ++i) taken.push_back(turns.Take(round % 3 != 0));
    }
    while (!turns.Empty()) taken.push_back(turns.Take(true));
    std::sort(taken.begin(), taken.end());
    std::vector<std::uint64_t> every(next);
    for (std::uint64_t i = 0; i < next; ++i) every[i] = i;
    EXPECT_EQ(taken, every);
}

}  // namespace
}  // namespace textsearch
