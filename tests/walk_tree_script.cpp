/*
 * Makes up folder trees in memory and walks them in two ways, each giving a list of what was told.
 * One is a plain recursion that sets the expected order; the other drives a WalkTree, taking,
 * listing, deciding and handing on in an order drawn from the caller's choices. Both start at the
 * same root name and write hits, failed files and failed folders in the same words, so the lists
 * can be compared directly. Failures, including memory running out, are played by the script
 * itself.
 */
#include "walk_tree_script.h"

#include <algorithm>
#include <exception>
#include <functional>

#include "search/walk_tree.h"
#include "textsearch/host_path.h"
#include "walk/listing.h"

namespace textsearch::testing {

namespace {

// Stands for a failed listing; Told checks that it comes back unchanged with the folder's
// delivery.
constexpr int kFailureCode = 13;

// Builds a tree depth first and numbers the folders from 1 as they are made, which leaves 0 free
// to mean that an entry is no link. It keeps only a reference to the choices, so these must
// outlive it.
class TreeMaker {
public:
    TreeMaker(const Choices& choose, std::size_t mostFolders) : choose_(choose), mostFolders_(mostFolders) {}

    // `above` holds the inodes from the root down to the folder being made, itself included. Links
    // draw their target from it, so every link closes a loop; the pop at the end keeps finished
    // siblings out.
    std::unique_ptr<FakeFolder> Make(std::vector<std::uint64_t>& above) {
        auto folder = std::make_unique<FakeFolder>();
        folder->inode = ++folders_;
        // A failed folder still gets entries, like a listing that breaks off after yielding some
        // of them.
        folder->failed = choose_() % 8 == 0;
        above.push_back(folder->inode);
        const unsigned entries = choose_() % 7;
        for (unsigned i = 0; i < entries; ++i) {
            FakeFolder::Entry entry;
            // Names run from ea to ef and are unique within a folder, which FolderAt needs to find
            // an entry by name.
            entry.name = u"e" + std::u16string(1, static_cast<char16_t>(u'a' + i));
            const unsigned kind = choose_() % 10;
            // Once the limit is reached, kinds 0 to 2 fall through to the last branch and become
            // .txt files, which ends the recursion. The root is made without asking the limit.
            if (kind < 3 && folders_ < mostFolders_) {
                entry.folder = Make(above);
            } else if (kind == 3) {
                // A link back up, or to a folder walked already.
                entry.linkTo = above[choose_() % above.size()];
            } else {
                entry.name += kind == 4 ? u".hit" : kind == 5 ? u".bad" : kind == 6 ? u".skip" : u".txt";
            }
            folder->entries.push_back(std::move(entry));
        }
        above.pop_back();
        return folder;
    }

private:
    const Choices& choose_;
    const std::size_t mostFolders_;
    std::uint64_t folders_ = 0;
};

bool Passes(const std::u16string& name) { return !name.ends_with(u".skip"); }

using ByInode = std::vector<const FakeFolder*>;

// The list is indexed by inode and slot 0 stays null. It points into the tree, which must stay in
// place as long as the list is used.
void Index(const FakeFolder& folder, ByInode& byInode) {
    if (byInode.size() <= folder.inode) byInode.resize(folder.inode + 1);
    byInode[folder.inode] = &folder;
    for (const FakeFolder::Entry& entry : folder.entries)
        if (entry.folder != nullptr) Index(*entry.folder, byInode);
}

// The entry must be a folder or a link: a plain file has link 0, and slot 0 holds no folder.
const FakeFolder& Target(const FakeFolder::Entry& entry, const ByInode& byInode) {
    return entry.folder != nullptr ? *entry.folder : *byInode[entry.linkTo];
}

// `walking` holds the folders between the root and this one. A link leads to one of them, so it
// ends at the first line without telling anything; without that check the recursion would never
// end.
void Walk(const FakeFolder& folder, const std::u16string& path, std::vector<std::uint64_t>& walking,
          const ByInode& byInode, std::vector<std::string>& told) {
    if (std::find(walking.begin(), walking.end(), folder.inode) != walking.end()) return;
    walking.push_back(folder.inode);
    for (const FakeFolder::Entry& entry : folder.entries) {
        const std::u16string entryPath = path + kPathSeparator + entry.name;
        if (entry.folder != nullptr || entry.linkTo != 0) {
            Walk(Target(entry, byInode), entryPath, walking, byInode, told);
        } else if (Passes(entry.name)) {
            if (entry.name.ends_with(u".hit")) told.push_back("hit " + HostBytesFromText(entryPath));
            if (entry.name.ends_with(u".bad")) told.push_back("file " + HostBytesFromText(entryPath));
        }
    }
    // A folder's failure is told after everything found inside it, and the driven walk has to give
    // the same order.
    if (folder.failed) told.push_back("folder " + HostBytesFromText(path));
    walking.pop_back();
}

// Identities differ only in the inode, so a folder reached through a link has the same identity as
// when reached directly, which makes loops recognizable. The entries are listed even when the code
// tells of a failure.
FolderListing ListingOf(const FakeFolder& folder) {
    FolderListing listing;
    listing.identity = FolderIdentity{true, 1, folder.inode, 0};
    listing.code = folder.failed ? kFailureCode : 0;
    for (const FakeFolder::Entry& entry : folder.entries) {
        const bool isFolder = entry.folder != nullptr || entry.linkTo != 0;
        listing.Add(entry.name, isFolder ? EntryKind::Folder : EntryKind::RegularFile, entry.linkTo != 0);
    }
    return listing;
}

// The made-up folder a path from the start names.
const FakeFolder& FolderAt(const FakeFolder& start, std::u16string_view path, const ByInode& byInode) {
    // The first part of the path names the start itself and is skipped: for "top/ea/eb" the loop
    // looks up "ea", then "eb", and a bare "top" gives the start. Every later name must exist,
    // since the result of the search is used unchecked.
    const FakeFolder* folder = &start;
    for (std::size_t at = path.find(kPathSeparator); at != std::u16string_view::npos;) {
        const std::size_t next = path.find(kPathSeparator, at + 1);
        const std::u16string_view name =
            path.substr(at + 1, next == std::u16string_view::npos ? std::u16string_view::npos : next - at - 1);
        const auto entry = std::find_if(folder->entries.begin(), folder->entries.end(),
                                        [&](const FakeFolder::Entry& e) { return e.name == name; });
        folder = &Target(*entry, byInode);
        at = next;
    }
    return *folder;
}

// A wrong code gets words that the plain walk never uses, so it shows up as a difference. A
// TryAgain has to be settled as a hit or a failure before it comes here.
std::string Told(const WalkTree::Delivery& delivery) {
    const std::string path = HostBytesFromText(delivery.path);
    switch (delivery.kind) {
        case WalkTree::Delivery::Kind::Hit: return "hit " + path;
        case WalkTree::Delivery::Kind::FileFailed: return "file " + path;
        case WalkTree::Delivery::Kind::FolderFailed:
            return delivery.code == kFailureCode ? "folder " + path : "folder with a wrong code " + path;
        case WalkTree::Delivery::Kind::TryAgain: break;
    }
    return "a try again, though memory never ran out: " + path;
}

}  // namespace

std::unique_ptr<FakeFolder> MakeFakeTree(const Choices& choose, std::size_t mostFolders) {
    std::vector<std::uint64_t> above;
    return TreeMaker(choose, mostFolders).Make(above);
}

std::vector<std::string> WalkedAlone(const FakeFolder& start) {
    ByInode byInode;
    Index(start, byInode);
    std::vector<std::string> told;
    std::vector<std::uint64_t> walking;
    Walk(start, u"top", walking, byInode, told);
    return told;
}

// Each lambda does one piece of work and returns whether it could. Folders and runs wait in
// `listing` and `deciding` after being taken, and are drawn from there at random, so they finish
// in another order than they were taken.
std::vector<std::string> DrivenInAnyOrder(const FakeFolder& start, std::size_t window, const Choices& choose) {
    ByInode byInode;
    Index(start, byInode);
    WalkTree tree(u"top", u"*.*", window);
    std::vector<WalkTree::Folder*> listing;
    std::vector<WalkTree::FileRun> deciding;
    std::vector<WalkTree::Delivery> deliveries;
    deliveries.reserve(1 + choose() % 8);  // handed on a few at a time
    std::vector<WalkTree::Decision> decisions;
    std::u16string scratch;
    std::u16string nameScratch;
    std::vector<std::string> told;
    // Each step does the piece of work chosen when it can be done, else the
    // first of the others that can (handing on what is ready last), so the
    // walk always ends whatever the choices.
    const auto takeFolder = [&] {
        if (!tree.HasFolderToTake()) return false;
        std::shared_ptr<const SharedFolder> parentHandle;
        listing.push_back(tree.TakeFolder(parentHandle));
        return true;
    };
    const auto takeFiles = [&] {
        if (!tree.HasFiles()) return false;
        deciding.push_back(tree.TakeFiles(1 + choose() % 4, choose() % 2 == 0));
        return true;
    };
    std::vector<WalkTree::Folder*> listedAgain;  // once each at most
    const auto list = [&] {
        if (listing.empty()) return false;
        const std::size_t i = choose() % listing.size();
        WalkTree::Folder* const folder = listing[i];
        const FolderPlace place = tree.PlaceOf(*folder);
        // The listing is found by path, not by the order of taking, so it fits whichever waiting
        // folder was drawn.
        FolderListing listed = ListingOf(FolderAt(start, place.path, byInode));
        // Now and then memory runs out for a first listing, part way.
        const bool again = std::find(listedAgain.begin(), listedAgain.end(), folder) != listedAgain.end();
        // Half the entries are kept, 2 of 5 for example, along with the out-of-memory code. A
        // folder already in `listedAgain` is spared, so its second listing is complete.
        if (!again && choose() % 6 == 0) {
            listed.entries.resize(listed.entries.size() / 2);
            listed.code = OutOfMemoryCode();
        }
        // The entries go in before the folder is declared listed, and only then does it leave the
        // waiting list.
        tree.Fill(*folder, std::move(listed), nullptr, scratch, nameScratch);
        tree.Listed(*folder);
        listing.erase(listing.begin() + static_cast<std::ptrdiff_t>(i));
        return true;
    };
    const auto decide = [&] {
        if (deciding.empty()) return false;
        const std::size_t i = choose() % deciding.size();
        // The number passed to GiveBack lies between 1 and count - 1, so 1 to 3 for a run of four:
        // never none, never the whole run. The count is read again afterwards for the files to
        // decide.
        WalkTree::FileRun run = deciding[i];
        // Now and then a run gives the files it has not decided back, as a
        // slow one does, when nothing of its folder was taken after it.
        if (run.count > 1 && choose() % 3 == 0) tree.GiveBack(run, 1 + choose() % (run.count - 1));
        // The files decided in any order.
        std::vector<std::uint32_t> files(run.count);
        for (std::uint32_t file = 0; file < run.count; ++file) files[file] = file;
        // Swaps the last of the first k files with any of those k, for k from the full count down
        // to 2. The order thus comes from the same choices as everything else.
        for (std::size_t k = files.size(); k > 1; --k) std::swap(files[k - 1], files[choose() % k]);
        for (const std::uint32_t file : files) {
            std::u16string name;
            tree.AppendNameOf(run, file, name);
            WalkTree::Decision decision;
            decision.file = file;
            decision.hit = name.ends_with(u".hit");
            if (name.ends_with(u".bad")) decision.failure = std::make_exception_ptr(kFailureCode);
            // This can strike any file, a miss included, and replaces whatever the name would have
            // decided. Otherwise only hits and failures get a decision; a plain miss is left out.
            if (choose() % 7 == 0) {
                // Memory ran out: decided again when handed on.
                decisions.push_back(WalkTree::Decision{file, false, nullptr, true, u""});
            } else if (decision.hit || decision.failure) {
                decision.path = tree.PathOf(run) + kPathSeparator + name;
                decisions.push_back(std::move(decision));
            }
        }
        tree.Decided(run, decisions);
        deciding.erase(deciding.begin() + static_cast<std::ptrdiff_t>(i));
        return true;
    };
    const std::function<bool()> pieces[] = {takeFolder, takeFiles, list, decide};
    std::size_t inHand = 0;  // files taken to hand on, not yet handed on
    while (!tree.Over()) {
        if (tree.HeadReady()) {
            std::shared_ptr<const SharedFolder> parentHandle;
            // A folder at the head that must be listed again goes back to the waiting list before
            // any other piece is drawn. A second request for the same folder is reported and ends
            // the loop, which might otherwise go round forever.
            if (WalkTree::Folder* again = tree.TakeFolderToListAgain(parentHandle)) {
                if (std::find(listedAgain.begin(), listedAgain.end(), again) != listedAgain.end()) {
                    told.push_back("listed again twice: " + HostBytesFromText(tree.PlaceOf(*again).path));
                    break;
                }
                listedAgain.push_back(again);
                listing.push_back(again);
                continue;
            }
        }
        // A 4 goes straight to handing on. Any other choice tries all four pieces in a circle, 2
        // giving the order 2, 3, 0, 1, and handing on follows only when none of them could be
        // done.
        const unsigned choice = choose() % 5;
        bool done = false;
        if (choice < 4) {
            for (unsigned k = 0; k < 4 && !done; ++k) done = pieces[(choice + k) % 4]();
            if (done) continue;
        }
        // What was taken to hand on is handed on a step later, as a
        // caller does while the others go on.
        tree.HandedOn(inHand);
        // This count is reported through HandedOn only in the next round that gets here, so for a
        // while the tree has to carry files that are taken but not yet handed on.
        const std::size_t handed = tree.TakeDeliveries(deliveries);
        for (WalkTree::Delivery& delivery : deliveries) {
            if (delivery.kind == WalkTree::Delivery::Kind::TryAgain) {
                // Decided again, as the caller's thread does.
                if (delivery.path.ends_with(u".hit")) delivery.kind = WalkTree::Delivery::Kind::Hit;
                if (delivery.path.ends_with(u".bad")) delivery.kind = WalkTree::Delivery::Kind::FileFailed;
                if (delivery.kind == WalkTree::Delivery::Kind::TryAgain) continue;  // a miss
            }
            told.push_back(Told(delivery));
        }
        // A folder's failure passes no file.
        const bool moved = handed > 0 || inHand > 0 || !deliveries.empty();
        // Clearing keeps the reserved capacity, so later rounds work with the same room as the
        // first.
        deliveries.clear();
        inHand = handed;
        // A round that only reported earlier files still counts as movement, since it may make
        // room for more work. Only when nothing moved and no piece is left is the walk stuck; the
        // message then takes the place of an endless loop.
        if (!tree.Over() && !moved && listing.empty() && deciding.empty() && !tree.HasFiles() &&
            !tree.HasFolderToTake() && !tree.HeadReady()) {
            told.push_back("stuck: nothing to take, nothing in hand, and the head does not move");
            break;
        }
    }
    return told;
}

}  // namespace textsearch::testing
