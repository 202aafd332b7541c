// The tree of a walk shared by many threads, driven as they would drive it
// but in a random order of its own: folders listed and runs of files
// decided in any order, answers taken at any moment, memory running out
// now and then, with a window so small that only the folders the head of
// the walk meets next get listed, and a large one.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "search/walk_tree.h"
#include "walk/folder_lister.h"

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

// A listing of `names`: those ending in '/' folders, the rest files.
FolderListing Listing(const std::vector<std::u16string>& names) {
    FolderListing listing;
    for (const std::u16string& name : names) {
        const bool folder = name.ends_with(u'/');
        const std::u16string entry = folder ? name.substr(0, name.size() - 1) : name;
        listing.Add(entry, folder ? EntryKind::Folder : EntryKind::RegularFile, false);
    }
    return listing;
}

// How many folders can be taken at once from a tree whose start holds
// `names` and fills the window (but not twice over), once the start is
// listed and, with `holdAFile`, its first entry (a file) taken and not
// decided.
// Takes and lists the start of `tree` as holding `names`.
void ListStart(WalkTree& tree, const std::vector<std::u16string>& names) {
    std::shared_ptr<const SharedFolder> parent;
    std::u16string scratch;
    std::u16string nameScratch;
    WalkTree::Folder* start = tree.TakeFolder(parent);
    tree.Fill(*start, Listing(names), nullptr, scratch, nameScratch);
    tree.Listed(*start);
}

std::size_t FoldersTakenBeyondTheWindow(const std::vector<std::u16string>& names, bool holdAFile) {
    std::size_t held;
    {
        WalkTree measure(u"top", u"*.*", std::size_t{1} << 30);
        ListStart(measure, names);
        held = measure.HeldBytes();
    }
    WalkTree tree(u"top", u"*.*", held * 2 / 3);
    ListStart(tree, names);
    EXPECT_TRUE(tree.WindowFull());
    std::shared_ptr<const SharedFolder> parent;
    if (holdAFile) tree.TakeFiles(1, false);
    std::size_t taken = 0;
    while (tree.TakeFolder(parent) != nullptr) ++taken;
    return taken;
}

// Beyond the window, while the head of the walk waits for a listing (on a
// share every folder a round trip), the folders it meets next are still
// listed, several at once; while it waits for anything else (a file, or
// answers not taken) no folder is: what it comes to is listed as it is then.
TEST(WalkTree, BeyondTheWindowListsTheFoldersTheHeadMeetsNextWhileItWaitsForAListing) {
    // The start's files fill the window.
    std::vector<std::u16string> names;
    for (int i = 0; i < 40; ++i) names.push_back(u"d" + std::u16string(1, static_cast<char16_t>(u'A' + i)) + u"/");
    for (int i = 0; i < 200; ++i) names.push_back(u"f" + std::u16string(1, static_cast<char16_t>(u'A' + i)) + u".txt");
    const std::size_t whileWaitingForAListing = FoldersTakenBeyondTheWindow(names, false);
    EXPECT_GT(whileWaitingForAListing, 1u);
    EXPECT_LT(whileWaitingForAListing, 40u);  // still bounded
    names.insert(names.begin(), u"first.txt");
    EXPECT_EQ(FoldersTakenBeyondTheWindow(names, true), 0u);
}

}  // namespace
}  // namespace textsearch::testing
