// The tree of a walk shared by many threads, driven as they would drive it
// but in a random order of its own: folders listed and runs of files
// decided in any order, answers taken at any moment. What is handed on must
// be what one walk meets, in its order.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "search/walk_tree.h"
#include "textsearch/host_path.h"

namespace textsearch {
namespace {

// A folder of the made-up tree: its entries in listing order.
struct FakeFolder {
    std::uint64_t inode = 0;
    int code = 0;  // of its listing
    struct Entry {
        std::u16string name;
        std::unique_ptr<FakeFolder> folder;  // null for a file
        std::uint64_t linkTo = 0;            // a folder that is another's: its inode
    };
    std::vector<Entry> entries;
};

class Maker {
public:
    explicit Maker(unsigned seed) : random_(seed) {}

    std::unique_ptr<FakeFolder> Make(int depth, std::vector<std::uint64_t>& above) {
        auto folder = std::make_unique<FakeFolder>();
        folder->inode = ++inodes_;
        if (Chance(8)) folder->code = 13;  // listed in part, or not at all
        above.push_back(folder->inode);
        const int entries = static_cast<int>(random_() % 7);
        for (int i = 0; i < entries; ++i) {
            FakeFolder::Entry entry;
            entry.name = u"e" + std::u16string(1, static_cast<char16_t>(u'a' + i));
            if (depth < 5 && Chance(3)) {
                entry.folder = Make(depth + 1, above);
            } else if (Chance(10)) {
                // A link back to a folder above, or to one walked already.
                entry.linkTo = above[random_() % above.size()];
            } else {
                const int kind = static_cast<int>(random_() % 4);
                entry.name += kind == 0 ? u".hit" : kind == 1 ? u".bad" : kind == 2 ? u".txt" : u".skip";
            }
            folder->entries.push_back(std::move(entry));
        }
        above.pop_back();
        return folder;
    }

private:
    bool Chance(unsigned in) { return random_() % in == 0; }
    std::mt19937 random_;
    std::uint64_t inodes_ = 0;
};

bool Passes(const std::u16string& name) { return !name.ends_with(u".skip"); }

// What one walk hands on: hits, failed files and failed folders, in order.
void Walked(const FakeFolder& folder, const std::u16string& path, std::vector<std::uint64_t>& walking,
            const std::vector<const FakeFolder*>& byInode, std::vector<std::string>& told) {
    if (std::find(walking.begin(), walking.end(), folder.inode) != walking.end()) return;
    walking.push_back(folder.inode);
    for (const FakeFolder::Entry& entry : folder.entries) {
        const std::u16string entryPath = path + kPathSeparator + entry.name;
        if (entry.folder != nullptr) {
            Walked(*entry.folder, entryPath, walking, byInode, told);
        } else if (entry.linkTo != 0) {
            Walked(*byInode[entry.linkTo], entryPath, walking, byInode, told);
        } else if (Passes(entry.name)) {
            if (entry.name.ends_with(u".hit")) told.push_back("hit " + HostBytesFromText(entryPath));
            if (entry.name.ends_with(u".bad")) told.push_back("file " + HostBytesFromText(entryPath));
        }
    }
    if (folder.code != 0) told.push_back("folder " + HostBytesFromText(path));
    walking.pop_back();
}

void Index(const FakeFolder& folder, std::vector<const FakeFolder*>& byInode) {
    if (byInode.size() <= folder.inode) byInode.resize(folder.inode + 1);
    byInode[folder.inode] = &folder;
    for (const FakeFolder::Entry& entry : folder.entries)
        if (entry.folder != nullptr) Index(*entry.folder, byInode);
}

FolderListing ListingOf(const FakeFolder& folder) {
    FolderListing listing;
    listing.identity = FolderIdentity{true, 1, folder.inode, 0};
    listing.code = folder.code;
    for (const FakeFolder::Entry& entry : folder.entries) {
        const bool isFolder = entry.folder != nullptr || entry.linkTo != 0;
        listing.entries.push_back(ListedEntry{static_cast<std::uint32_t>(listing.names.size()),
                                              static_cast<std::uint32_t>(entry.name.size()),
                                              isFolder ? EntryKind::Folder : EntryKind::RegularFile, entry.linkTo != 0});
        listing.names += entry.name;
        listing.names.push_back(u'\0');
    }
    return listing;
}

// Finds the made-up folder a place names, by the names from the start.
const FakeFolder& FolderAt(const FakeFolder& start, std::u16string_view path,
                           const std::vector<const FakeFolder*>& byInode) {
    const FakeFolder* folder = &start;
    std::size_t at = path.find(kPathSeparator);
    while (at != std::u16string_view::npos) {
        const std::size_t next = path.find(kPathSeparator, at + 1);
        const std::u16string_view name = path.substr(at + 1, next == std::u16string_view::npos ? next : next - at - 1);
        const auto entry = std::find_if(folder->entries.begin(), folder->entries.end(),
                                        [&](const FakeFolder::Entry& e) { return e.name == name; });
        folder = entry->folder != nullptr ? entry->folder.get() : byInode[entry->linkTo];
        at = next;
    }
    return *folder;
}

struct Driven {
    std::vector<std::string> told;
    std::size_t passed = 0;
};

Driven Drive(const FakeFolder& start, const std::vector<const FakeFolder*>& byInode, std::size_t window,
             unsigned seed) {
    std::mt19937 random(seed);
    WalkTree tree(u"top", u"*.*", window);
    std::vector<WalkTree::Folder*> listing;
    std::vector<WalkTree::FileRun> deciding;
    std::vector<WalkTree::Delivery> deliveries;
    std::u16string scratch;
    Driven driven;
    for (int steps = 0; !tree.Over(); ++steps) {
        EXPECT_LT(steps, 1000000) << "the walk does not end";
        if (steps >= 1000000) break;
        switch (random() % 5) {
            case 0:
                if (WalkTree::Folder* folder = tree.TakeFolder()) listing.push_back(folder);
                break;
            case 1:
                if (tree.HasFiles()) deciding.push_back(tree.TakeFiles(1 + random() % 4, random() % 2 == 0));
                break;
            case 2:
                if (!listing.empty()) {
                    const std::size_t i = random() % listing.size();
                    std::shared_ptr<const SharedFolder> parentHandle;
                    const FolderPlace place = tree.PlaceOf(*listing[i], parentHandle);
                    FolderListing listed = ListingOf(FolderAt(start, place.path, byInode));
                    tree.Fill(*listing[i], std::move(listed), nullptr, scratch);
                    tree.Listed(*listing[i]);
                    listing.erase(listing.begin() + static_cast<std::ptrdiff_t>(i));
                }
                break;
            case 3:
                if (!deciding.empty()) {
                    const std::size_t i = random() % deciding.size();
                    const WalkTree::FileRun run = deciding[i];
                    for (std::uint32_t file = 0; file < run.count; ++file) {
                        const std::u16string_view name = tree.NameOf(run, file);
                        WalkTree::Answer& answer = tree.AnswerOf(run, file);
                        answer.hit = name.ends_with(u".hit");
                        if (name.ends_with(u".bad")) answer.failure = std::make_exception_ptr(13);
                        if (answer.hit || answer.failure)
                            answer.path = tree.PathOf(run) + kPathSeparator + std::u16string(name);
                    }
                    tree.Decided(run);
                    deciding.erase(deciding.begin() + static_cast<std::ptrdiff_t>(i));
                }
                break;
            default: {
                const std::size_t handed = tree.TakeDeliveries(deliveries);
                for (const WalkTree::Delivery& delivery : deliveries) {
                    const std::string path = HostBytesFromText(delivery.path);
                    switch (delivery.kind) {
                        case WalkTree::Delivery::Kind::Hit: driven.told.push_back("hit " + path); break;
                        case WalkTree::Delivery::Kind::FileFailed: driven.told.push_back("file " + path); break;
                        case WalkTree::Delivery::Kind::FolderFailed:
                            driven.told.push_back("folder " + path);
                            EXPECT_EQ(delivery.code, 13);
                            break;
                        case WalkTree::Delivery::Kind::TryAgain: ADD_FAILURE() << "no file ran out of memory"; break;
                    }
                }
                deliveries.clear();
                tree.HandedOn(handed);
            }
        }
    }
    driven.passed = tree.Passed();
    return driven;
}

TEST(WalkTree, HandsOnWhatOneWalkMeetsInItsOrderWhateverOrderTheWorkIsDoneIn) {
    for (unsigned seed = 1; seed <= 300; ++seed) {
        Maker maker(seed);
        std::vector<std::uint64_t> above;
        const std::unique_ptr<FakeFolder> start = maker.Make(0, above);
        std::vector<const FakeFolder*> byInode;
        Index(*start, byInode);
        std::vector<std::string> expected;
        std::vector<std::uint64_t> walking;
        Walked(*start, u"top", walking, byInode, expected);
        for (const std::size_t window : {std::size_t{1}, std::size_t{4}, std::size_t{4096}}) {
            const Driven driven = Drive(*start, byInode, window, seed * 7 + static_cast<unsigned>(window));
            ASSERT_EQ(driven.told, expected) << "tree " << seed << ", window " << window;
        }
    }
}

}  // namespace
}  // namespace textsearch
