#include "search/walk_tree.h"

#include <algorithm>
#include <functional>
#include <new>
#include <utility>

#include "textsearch/host_path.h"

namespace textsearch {

namespace {

// An item of a folder's walk order: a file, or (with this bit) a subfolder.
constexpr std::uint32_t kSubfolder = 0x80000000u;

}  // namespace

class WalkTree::Folder {
public:
    enum class State : std::uint8_t { Waiting, Listing, Listed };

    Folder(Folder* parentFolder, std::u16string entryName, bool throughLink)
        : parent(parentFolder), depth(parentFolder == nullptr ? 0 : parentFolder->depth + 1),
          name(std::move(entryName)), link(throughLink) {}

    struct File {
        std::uint32_t entry;  // in the listing
        bool decided = false;
        Answer answer;
    };

    Folder* const parent;
    const std::size_t depth;
    const std::u16string name;  // in the parent; the whole start for the start
    const bool link;
    State state = State::Waiting;
    // The whole text, made when the folder is taken for listing and let go
    // once nothing needs it any more (kept for a failure, which names it).
    std::u16string path;
    FolderListing listing;  // its names and entries let go with the path
    std::shared_ptr<const SharedFolder> handle;
    std::vector<std::uint32_t> order;  // files and subfolders, in the listing's order
    std::vector<File> files;
    std::vector<std::unique_ptr<Folder>> subfolders;
    std::size_t delivered = 0;         // of `order`, handed on
    std::uint32_t nextFile = 0;        // the first not yet taken
    std::uint32_t filesOut = 0;        // taken, not yet decided
    std::uint32_t subfoldersWaiting = 0;  // not yet taken for listing
    bool walked = false;                  // among the walk's identities
    Folder* previousToList = nullptr;
    Folder* nextToList = nullptr;
};

WalkTree::Leftovers::Leftovers() = default;
WalkTree::Leftovers::~Leftovers() = default;

void WalkTree::Leftovers::Clear() {
    handles_.clear();
    texts_.clear();
    folders_.clear();
}

void WalkTree::TakeLeftovers(Leftovers& into) {
    into.handles_.swap(leftovers_.handles_);
    into.texts_.swap(leftovers_.texts_);
    into.folders_.swap(leftovers_.folders_);
}

std::size_t WalkTree::IdentityHash::operator()(const FolderIdentity& identity) const noexcept {
    const std::hash<std::uint64_t> hash;
    return hash(identity.inode) ^ (hash(identity.device) * 0x9E3779B97F4A7C15ull) ^ (hash(identity.inodeHigh) << 1);
}

WalkTree::WalkTree(std::u16string_view start, std::u16string_view filterText, std::size_t window)
    : filter_(filterText), window_(window) {
    root_ = std::make_unique<Folder>(nullptr, std::u16string(start), false);
    InsertAfter(nullptr, *root_);
    head_ = root_.get();
}

WalkTree::~WalkTree() {
    // Without recursion, however deep the tree still held.
    std::vector<std::unique_ptr<Folder>> left;
    if (root_ != nullptr) left.push_back(std::move(root_));
    while (!left.empty()) {
        std::unique_ptr<Folder> folder = std::move(left.back());
        left.pop_back();
        for (std::unique_ptr<Folder>& subfolder : folder->subfolders) {
            if (subfolder != nullptr) left.push_back(std::move(subfolder));
        }
    }
}

void WalkTree::InsertAfter(Folder* at, Folder& folder) {
    folder.previousToList = at;
    folder.nextToList = at == nullptr ? firstToList_ : at->nextToList;
    if (folder.nextToList != nullptr) {
        folder.nextToList->previousToList = &folder;
    } else {
        lastToList_ = &folder;
    }
    if (at != nullptr) {
        at->nextToList = &folder;
    } else {
        firstToList_ = &folder;
    }
}

void WalkTree::Unlink(Folder& folder) {
    if (folder.previousToList != nullptr) {
        folder.previousToList->nextToList = folder.nextToList;
    } else {
        firstToList_ = folder.nextToList;
    }
    if (folder.nextToList != nullptr) {
        folder.nextToList->previousToList = folder.previousToList;
    } else {
        lastToList_ = folder.previousToList;
    }
    folder.previousToList = folder.nextToList = nullptr;
}

WalkTree::Folder* WalkTree::FolderToTake() const {
    Folder* folder = firstToList_;
    while (folder != nullptr && folder->state != Folder::State::Waiting) folder = folder->nextToList;
    if (folder == nullptr) return nullptr;
    // The earliest folder to list is the one the head waits for, when it
    // waits for a listing at all.
    if (undelivered_ >= window_ && folder != HeadWaitsFor()) return nullptr;
    return folder;
}

bool WalkTree::HasFolderToTake() const { return FolderToTake() != nullptr; }

WalkTree::Folder* WalkTree::TakeFolder(std::shared_ptr<const SharedFolder>& parentHandle) {
    Folder* const folder = FolderToTake();
    if (folder == nullptr) return nullptr;
    folder->state = Folder::State::Listing;
    if (folder->parent == nullptr) {
        folder->path = folder->name;
    } else {
        Folder& parent = *folder->parent;
        parentHandle = parent.handle;
        --parent.subfoldersWaiting;
        // The parent's text goes on in its last subfolder to be taken when
        // nothing else needs it: down a chain of folders each is made once.
        if (NothingMoreTaken(parent) && parent.listing.code == 0) {
            folder->path = std::move(parent.path);
        } else {
            folder->path.reserve(parent.path.size() + 1 + folder->name.size());
            folder->path = parent.path;
        }
        folder->path += kPathSeparator;
        folder->path += folder->name;
        LetGoOfWhatIsNoLongerNeeded(parent);
    }
    return folder;
}

FolderPlace WalkTree::PlaceOf(const Folder& folder) const {
    FolderPlace place;
    place.path = folder.path;
    if (folder.parent != nullptr) {
        place.parent = &folder.parent->listing;
        place.name = folder.name;
        place.link = folder.link;
    }
    return place;
}

const WalkTree::Folder* WalkTree::ParentOf(const Folder& folder) { return folder.parent; }

void WalkTree::WayBackTo(const Folder& folder, WayBack& way) const {
    way.from.reset();
    way.down.clear();
    const Folder* up = &folder;
    while (up->handle == nullptr && up->parent != nullptr) {
        way.down.emplace_back(up->name, up->listing.identity);
        up = up->parent;
    }
    std::reverse(way.down.begin(), way.down.end());
    way.from = up->handle;
    if (way.from == nullptr) {
        way.startPath = up->name;
        way.startIdentity = up->listing.identity;
    }
}

bool WalkTree::IsAncestorOf(const Folder& ancestor, const Folder& folder) const {
    if (ancestor.depth >= folder.depth) return false;
    const Folder* up = &folder;
    while (up->depth > ancestor.depth) up = up->parent;
    return up == &ancestor;
}

void WalkTree::Fill(Folder& folder, FolderListing&& listing, std::shared_ptr<const SharedFolder> handle,
                    std::u16string& scratch) const {
    // What a fill that memory ran out for left behind goes first.
    folder.order.clear();
    folder.files.clear();
    folder.subfolders.clear();
    folder.listing = std::move(listing);
    folder.handle = std::move(handle);
    const FolderListing& listed = folder.listing;
    // One allocation each, not one for every doubling.
    const auto isFolder = [](const ListedEntry& entry) { return entry.kind == EntryKind::Folder; };
    const auto subfolders =
        static_cast<std::size_t>(std::count_if(listed.entries.begin(), listed.entries.end(), isFolder));
    folder.order.reserve(listed.entries.size());
    folder.subfolders.reserve(subfolders);
    folder.files.reserve(listed.entries.size() - subfolders);
    for (std::uint32_t i = 0; i < listed.entries.size(); ++i) {
        const ListedEntry& entry = listed.entries[i];
        if (entry.kind == EntryKind::Folder) {
            folder.order.push_back(kSubfolder | static_cast<std::uint32_t>(folder.subfolders.size()));
            folder.subfolders.push_back(std::make_unique<Folder>(&folder, std::u16string(listed.Name(entry)), entry.link));
        } else if (filter_.Passes(listed.Name(entry), scratch)) {
            folder.order.push_back(static_cast<std::uint32_t>(folder.files.size()));
            folder.files.push_back(Folder::File{i, false, Answer()});
        }
    }
}

std::size_t WalkTree::Listed(Folder& folder) {
    folder.state = Folder::State::Listed;
    Folder* const before = folder.previousToList;
    Unlink(folder);
    if (folder.listing.identity.known) {
        const auto [first, last] = walked_.equal_range(folder.listing.identity);
        const bool linkBack =
            std::any_of(first, last, [&](const auto& walked) { return IsAncestorOf(*walked.second, folder); });
        if (linkBack) {
            // Walked already on this very branch: nothing of it again.
            folder.listing = FolderListing();
            folder.handle.reset();
            folder.order.clear();
            folder.files.clear();
            folder.subfolders.clear();
            return 0;
        }
        walked_.emplace(folder.listing.identity, &folder);
        folder.walked = true;
    }
    Folder* at = before;
    for (std::unique_ptr<Folder>& subfolder : folder.subfolders) {
        InsertAfter(at, *subfolder);
        at = subfolder.get();
    }
    const std::size_t files = folder.files.size();
    const std::size_t subfolders = folder.subfolders.size();
    folder.subfoldersWaiting = static_cast<std::uint32_t>(subfolders);
    passed_ += files;
    undelivered_ += files;
    filesWaiting_ += files;
    if (files > 0) withFiles_.push_back(&folder);
    LetGoOfWhatIsNoLongerNeeded(folder);
    return subfolders + (files > 0 ? 1 : 0);
}

WalkTree::FileRun WalkTree::TakeFilesOf(Folder& folder, std::size_t most) {
    // A folder just listed is the last to have joined.
    const auto at = std::find(withFiles_.rbegin(), withFiles_.rend(), &folder);
    if (at == withFiles_.rend()) return FileRun{};
    turn_ = static_cast<std::size_t>(withFiles_.rend() - at) - 1;
    return TakeFiles(most, true);
}

WalkTree::FileRun WalkTree::TakeFiles(std::size_t most, bool spread) {
    if (!spread || turn_ >= withFiles_.size()) turn_ = 0;
    Folder& folder = *withFiles_[turn_];
    const auto left = static_cast<std::uint32_t>(folder.files.size() - folder.nextFile);
    FileRun run{&folder, folder.nextFile, static_cast<std::uint32_t>(std::min<std::size_t>(std::max<std::size_t>(most, 1), left))};
    folder.nextFile += run.count;
    folder.filesOut += run.count;
    filesWaiting_ -= run.count;
    if (folder.nextFile == folder.files.size()) {
        withFiles_.erase(withFiles_.begin() + static_cast<std::ptrdiff_t>(turn_));
    } else if (spread) {
        ++turn_;
    }
    return run;
}

const std::u16string& WalkTree::PathOf(const FileRun& run) const { return run.folder->path; }

const std::shared_ptr<const SharedFolder>& WalkTree::HandleOf(const FileRun& run) const { return run.folder->handle; }

std::u16string_view WalkTree::NameOf(const FileRun& run, std::uint32_t i) const {
    const FolderListing& listing = run.folder->listing;
    return listing.Name(listing.entries[run.folder->files[run.first + i].entry]);
}

EntryKind WalkTree::KnownKindOf(const FileRun& run, std::uint32_t i) const {
    const FolderListing& listing = run.folder->listing;
    const ListedEntry& entry = listing.entries[run.folder->files[run.first + i].entry];
    // What the listing saw of an entry others can change, or of a link,
    // may be something else by the time it is opened.
    if (listing.othersCanChange || entry.link) return EntryKind::Unknown;
    return entry.kind;
}

WalkTree::Answer& WalkTree::AnswerOf(const FileRun& run, std::uint32_t i) {
    return run.folder->files[run.first + i].answer;
}

bool WalkTree::GiveBack(FileRun& run, std::uint32_t kept) {
    Folder& folder = *run.folder;
    if (kept >= run.count || folder.nextFile != run.first + run.count) return false;
    if (folder.nextFile == folder.files.size()) {
        // Taken whole, it left the folders with files: it comes back first,
        // as its files are older than those of the folders listed since.
        try {
            withFiles_.push_front(&folder);
        } catch (const std::bad_alloc&) {
            return false;
        }
        ++turn_;
    }
    const std::uint32_t back = run.count - kept;
    folder.nextFile -= back;
    folder.filesOut -= back;
    filesWaiting_ += back;
    run.count = kept;
    return true;
}

bool WalkTree::Decided(const FileRun& run) {
    Folder& folder = *run.folder;
    for (std::uint32_t i = 0; i < run.count; ++i) folder.files[run.first + i].decided = true;
    folder.filesOut -= run.count;
    LetGoOfWhatIsNoLongerNeeded(folder);
    return HeadReady();
}

void WalkTree::LetGoOfWhatIsNoLongerNeeded(Folder& folder) {
    if (!NothingMoreTaken(folder)) return;
    // Kept until handed on: the failure's path, and the folder's identity
    // (the walk's record of what is being walked).
    try {
        if (folder.handle != nullptr) leftovers_.handles_.push_back(std::move(folder.handle));
        if (folder.listing.code == 0 && folder.path.capacity() > 0) leftovers_.texts_.push_back(std::move(folder.path));
        if (folder.listing.names.capacity() > 0) leftovers_.texts_.push_back(std::move(folder.listing.names));
    } catch (const std::bad_alloc&) {
        // Let go of here, then.
        folder.handle.reset();
        if (folder.listing.code == 0) std::u16string().swap(folder.path);
        std::u16string().swap(folder.listing.names);
    }
    if (folder.listing.code == 0) folder.path.clear();
    folder.listing.names.clear();
    std::vector<ListedEntry>().swap(folder.listing.entries);
}

bool WalkTree::NothingMoreTaken(const Folder& folder) {
    return folder.state == Folder::State::Listed && folder.subfoldersWaiting == 0 &&
           folder.nextFile == folder.files.size() && folder.filesOut == 0;
}

const WalkTree::Folder* WalkTree::HeadWaitsFor() const {
    // While answers taken are being handed on, the head is where they
    // begin: what follows them waits for the window like the rest.
    if (head_ == nullptr || inHand_ > 0) return nullptr;
    if (head_->state != Folder::State::Listed) return head_;
    if (head_->delivered == head_->order.size()) return nullptr;
    const std::uint32_t item = head_->order[head_->delivered];
    return (item & kSubfolder) != 0 ? head_->subfolders[item & ~kSubfolder].get() : nullptr;
}

bool WalkTree::HeadReady() const {
    if (head_ == nullptr || head_->state != Folder::State::Listed) return false;
    const Folder& head = *head_;
    if (head.delivered == head.order.size()) return true;
    const std::uint32_t item = head.order[head.delivered];
    if ((item & kSubfolder) != 0) return head.subfolders[item & ~kSubfolder]->state == Folder::State::Listed;
    return head.files[item].decided;
}

void WalkTree::Forget(Folder& folder) {
    if (!folder.walked) return;
    const auto [first, last] = walked_.equal_range(folder.listing.identity);
    for (auto it = first; it != last; ++it) {
        if (it->second == &folder) {
            walked_.erase(it);
            break;
        }
    }
}

std::size_t WalkTree::TakeDeliveries(std::vector<Delivery>& deliveries) {
    const std::size_t handedOn = Advance(deliveries);
    inHand_ += handedOn;
    return handedOn;
}

std::size_t WalkTree::Advance(std::vector<Delivery>& deliveries) {
    std::size_t handedOn = 0;
    while (head_ != nullptr && head_->state == Folder::State::Listed) {
        Folder& head = *head_;
        if (head.delivered < head.order.size()) {
            const std::uint32_t item = head.order[head.delivered];
            if ((item & kSubfolder) != 0) {
                Folder& subfolder = *head.subfolders[item & ~kSubfolder];
                if (subfolder.state != Folder::State::Listed) return handedOn;
                head_ = &subfolder;
                continue;
            }
            Folder::File& file = head.files[item];
            if (!file.decided) return handedOn;
            Answer& answer = file.answer;
            if (answer.outOfMemory) {
                Delivery& delivery = deliveries.emplace_back();
                delivery.kind = Delivery::Kind::TryAgain;
                delivery.path = std::move(answer.path);
                delivery.failure = std::move(answer.failure);
                delivery.folder = std::move(answer.folder);
                delivery.known = answer.known;
            } else if (answer.failure) {
                Delivery& delivery = deliveries.emplace_back();
                delivery.kind = Delivery::Kind::FileFailed;
                delivery.path = std::move(answer.path);
                delivery.failure = std::move(answer.failure);
            } else if (answer.hit) {
                Delivery& delivery = deliveries.emplace_back();
                delivery.kind = Delivery::Kind::Hit;
                delivery.path = std::move(answer.path);
            }
            ++head.delivered;
            ++handedOn;
            continue;
        }
        // Everything under the folder is handed on: its failure comes last.
        if (head.listing.code != 0) {
            Delivery& delivery = deliveries.emplace_back();
            delivery.kind = Delivery::Kind::FolderFailed;
            delivery.path = std::move(head.path);
            delivery.code = head.listing.code;
        }
        Forget(head);
        Folder* const parent = head.parent;
        if (parent == nullptr) {
            head_ = nullptr;
            return handedOn;
        }
        std::unique_ptr<Folder>& done = parent->subfolders[parent->order[parent->delivered] & ~kSubfolder];
        try {
            leftovers_.folders_.push_back(std::move(done));
        } catch (const std::bad_alloc&) {
            done.reset();  // freed here, then
        }
        ++parent->delivered;
        head_ = parent;
    }
    return handedOn;
}

void WalkTree::HandedOn(std::size_t files) {
    undelivered_ -= files;
    inHand_ -= files;
}

}  // namespace textsearch
