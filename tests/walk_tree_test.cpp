// The tree of a walk shared by many threads, driven as they would drive it
// but in a random order of its own: folders listed and runs of files
// decided in any order, answers taken at any moment, memory running out
// now and then, with a window so small that only the folders the head of
// the walk meets next get listed, and a large one.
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
        // A window smaller than any folder, one of a few folders, and one
        // that the whole tree never fills.
        for (const std::size_t window : {std::size_t{1}, std::size_t{4096}, std::size_t{1} << 20}) {
            ASSERT_EQ(DrivenInAnyOrder(*start, window, choose), expected) << "tree " << seed << ", window " << window;
        }
    }
}

}  // namespace
}  // namespace textsearch::testing
