// The tree of a walk shared by many threads, driven as they would drive it
// but in a random order of its own: folders listed and runs of files
// decided in any order, answers taken at any moment, with a window so small
// that the head of the walk alone gets folders listed, and a large one.
#include <gtest/gtest.h>

#include <random>

#include "walk_tree_script.h"

namespace textsearch::testing {
namespace {

TEST(WalkTree, HandsOnWhatOneWalkMeetsInItsOrderWhateverOrderTheWorkIsDoneIn) {
    for (unsigned seed = 1; seed <= 300; ++seed) {
        std::mt19937 random(seed);
        const Choices choose = [&random] { return static_cast<unsigned>(random()); };
        const std::unique_ptr<FakeFolder> start = MakeFakeTree(choose, 60);
        const std::vector<std::string> expected = WalkedAlone(*start);
        for (const std::size_t window : {std::size_t{1}, std::size_t{4}, std::size_t{4096}}) {
            ASSERT_EQ(DrivenInAnyOrder(*start, window, choose), expected) << "tree " << seed << ", window " << window;
        }
    }
}

}  // namespace
}  // namespace textsearch::testing
