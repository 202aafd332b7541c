#include "search/walk_tree.h"

#include <algorithm>
#include <functional>
#include <new>
#include <utility>

#include "textsearch/host_path.h"
#include "walk/listing.h"

namespace textsearch {

namespace {

// An item of a folder's walk order: a file (its number among the folder's
// files), or with this bit a subfolder (its entry in the listing).
constexpr std::uint32_t kSubfolder = 0x80000000u;

// A file of a folder: its entry in the listing, and what became of it.
constexpr std::uint32_t kEntryBits = 0x0FFFFFFFu;
constexpr std::uint32_t kDecided = 0x80000000u;
constexpr std::uint32_t kAnswered = 0x40000000u;  // an answer is kept: a hit or a failure
constexpr std::uint32_t kTryAgain = 0x20000000u;  // decided again when handed on

// Folders listed at once beyond the window, the earliest in walk order.
constexpr std::size_t kListingsAhead = 16;

}  // namespace

class WalkTree::Folder {
public:
    // Waiting: the start, until taken.
    enum class State : std::uint8_t { Waiting, Listing, Listed };

    Folder(Folder* parentFolder, std::u16string entryName, bool throughLink)
        : parent(parentFolder), depth(parentFolder == nullptr ? 0 : parentFolder->depth + 1),
          name(std::move(entryName)), link(throughLink) {}

    // The answer of a hit or a failure, until handed on.
    struct FileAnswer {
        std::uint32_t file;
        bool hit;
        std::exception_ptr failure;
        std::u16string path;
    };

    Folder* const parent;
    const std::size_t depth;
    const std::u16string name;  // in the parent; the whole start for the start
    const bool link;
    State state = State::Waiting;
    bool listAgain = false;    // memory ran out for its first listing
    bool listedAgain = false;  // taken to be listed again
    // A file of it is decided again when handed on: its path, names and
    // handle stay until then.
    bool keepsNames = false;
    bool walked = false;  // among the walk's identities
    bool withFiles = false;
    // The whole text, made when the folder is taken for listing and let go
    // once nothing needs it any more (kept for a failure, which names it).
    std::u16string path;
    FolderListing listing;  // its names and entries let go with the path
    std::shared_ptr<const SharedFolder> handle;
    std::vector<std::uint32_t> order;  // files and subfolders, in the listing's order
    std::vector<std::uint32_t> files;  // each its entry and what became of it
    std::vector<std::unique_ptr<Folder>> subfolders;  // those taken, in order
    std::vector<FileAnswer> answers;                  // by file
    std::size_t answersHandedOn = 0;
    std::size_t delivered = 0;            // of `order`, handed on
    std::size_t bytes = 0;                // its part of the window
    std::size_t fileBytes = 0;            // of that, its files'
    std::uint32_t subfolderCount = 0;     // in its listing
    std::uint32_t takeAt = 0;             // in `order`: where the next subfolder to take is looked for
    std::uint32_t subfoldersHandedOn = 0;
    std::uint32_t nextFile = 0;           // the first not yet taken
    std::uint32_t filesOut = 0;           // taken, not yet decided
    Folder* previousToList = nullptr;
    Folder* nextToList = nullptr;
    Folder* previousWithFiles = nullptr;
    Folder* nextWithFiles = nullptr;

    bool AllSubfoldersTaken() const { return subfolders.size() == subfolderCount; }

    // Nothing of it is walked: a link back, or a listing to make again.
    void Empty() {
        listing.names = ListingText();
        listing.entries = std::vector<ListedEntry>();
        handle.reset();
        order = std::vector<std::uint32_t>();
        files = std::vector<std::uint32_t>();
        subfolders = std::vector<std::unique_ptr<Folder>>();
        subfolderCount = 0;
    }
};

WalkTree::Leftovers::Leftovers() = default;
WalkTree::Leftovers::~Leftovers() = default;

void WalkTree::Leftovers::Clear() {
    handles_.clear();
    texts_.clear();
    names_.clear();
    folders_.clear();
}

void WalkTree::TakeLeftovers(Leftovers& into) {
    into.handles_.swap(leftovers_.handles_);
    into.texts_.swap(leftovers_.texts_);
    into.names_.swap(leftovers_.names_);
    into.folders_.swap(leftovers_.folders_);
}

std::size_t WalkTree::IdentityHash::operator()(const FolderIdentity& identity) const noexcept {
    const std::hash<std::uint64_t> hash;
    return hash(identity.inode) ^ (hash(identity.device) * 0x9E3779B97F4A7C15ull) ^ (hash(identity.inodeHigh) << 1);
}

WalkTree::WalkTree(std::u16string_view start, std::u16string_view filterText, std::size_t windowBytes)
    : filter_(filterText), windowBytes_(windowBytes) {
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

void WalkTree::JoinWithFiles(Folder& folder, bool first) {
    folder.withFiles = true;
    if (first) {
        folder.previousWithFiles = nullptr;
        folder.nextWithFiles = firstWithFiles_;
        (firstWithFiles_ != nullptr ? firstWithFiles_->previousWithFiles : lastWithFiles_) = &folder;
        firstWithFiles_ = &folder;
    } else {
        folder.nextWithFiles = nullptr;
        folder.previousWithFiles = lastWithFiles_;
        (lastWithFiles_ != nullptr ? lastWithFiles_->nextWithFiles : firstWithFiles_) = &folder;
        lastWithFiles_ = &folder;
    }
}

void WalkTree::LeaveWithFiles(Folder& folder) {
    if (turn_ == &folder) turn_ = folder.nextWithFiles;
    (folder.previousWithFiles != nullptr ? folder.previousWithFiles->nextWithFiles : firstWithFiles_) =
        folder.nextWithFiles;
    (folder.nextWithFiles != nullptr ? folder.nextWithFiles->previousWithFiles : lastWithFiles_) =
        folder.previousWithFiles;
    folder.previousWithFiles = folder.nextWithFiles = nullptr;
    folder.withFiles = false;
}

bool WalkTree::HeadWaitsForTheNextOf(const Folder& at) const {
    // While answers taken are being handed on, the head is where they
    // begin: what follows them waits for the window like the rest.
    if (head_ == nullptr || inHand_ > 0 || &at != head_) return false;
    if (at.state == Folder::State::Waiting) return true;  // the start
    if (at.listAgain || at.delivered == at.order.size()) return false;
    // Its next item is a subfolder, and the next to take.
    return (at.order[at.delivered] & kSubfolder) != 0 && at.subfoldersHandedOn == at.subfolders.size();
}

WalkTree::Folder* WalkTree::FolderToTake() const {
    Folder* at = firstToList_;
    while (at != nullptr && at->state == Folder::State::Listing) at = at->nextToList;
    if (at == nullptr) return nullptr;
    if (heldBytes_ < windowBytes_ || HeadWaitsForTheNextOf(*at)) return at;
    // Beyond the window, while the head waits for a listing (down a tree
    // whose every folder is a round trip away), the folders it meets next,
    // a few at once. A head held otherwise (its answers not taken) lists
    // nothing more: what it comes to is listed as it is then.
    if (heldBytes_ / 2 < windowBytes_ && listing_ < kListingsAhead && HeadWaitsForAListing()) return at;
    return nullptr;
}

bool WalkTree::HeadWaitsForAListing() const {
    if (head_ == nullptr || inHand_ > 0) return false;
    if (head_->state != Folder::State::Listed) return true;
    if (head_->listAgain || head_->delivered == head_->order.size()) return false;
    if ((head_->order[head_->delivered] & kSubfolder) == 0) return false;
    return head_->subfoldersHandedOn == head_->subfolders.size() ||
           head_->subfolders[head_->subfoldersHandedOn]->state != Folder::State::Listed;
}

bool WalkTree::HasFolderToTake() const { return FolderToTake() != nullptr; }

WalkTree::Folder* WalkTree::TakeFolder(std::shared_ptr<const SharedFolder>& parentHandle) {
    Folder* const at = FolderToTake();
    if (at == nullptr) return nullptr;
    if (at->state == Folder::State::Waiting) {
        at->path = at->name;
        at->state = Folder::State::Listing;
        ++listing_;
        return at;
    }
    Folder& parent = *at;
    std::uint32_t item = parent.takeAt;
    while ((parent.order[item] & kSubfolder) == 0) ++item;
    const ListedEntry& entry = parent.listing.entries[parent.order[item] & ~kSubfolder];
    // Everything that needs memory first, so that a failure takes nothing.
    std::u16string name;
    parent.listing.AppendName(entry, name);
    auto folder = std::make_unique<Folder>(&parent, std::move(name), entry.link);
    const bool lastTaken = parent.subfolders.size() + 1 == parent.subfolderCount &&
                           parent.nextFile == parent.files.size() && parent.filesOut == 0 &&
                           parent.listing.code == 0 && !parent.keepsNames;
    std::u16string path;
    const std::size_t size = parent.path.size() + 1 + folder->name.size();
    if (lastTaken) {
        // The parent's text goes on in its last subfolder when nothing else
        // needs it: down a chain of folders each is made once.
        parent.path.reserve(size);
        path = std::move(parent.path);
    } else {
        path.reserve(size);
        path = parent.path;
    }
    path += kPathSeparator;
    path += folder->name;
    folder->path = std::move(path);
    folder->state = Folder::State::Listing;
    Folder& taken = *folder;
    parent.subfolders.push_back(std::move(folder));  // within the room made when listed
    parent.takeAt = item + 1;
    ++listing_;
    InsertAfter(parent.previousToList, taken);
    if (parent.AllSubfoldersTaken()) Unlink(parent);
    parentHandle = parent.handle;
    LetGoOfWhatIsNoLongerNeeded(parent);
    return &taken;
}

WalkTree::Folder* WalkTree::TakeFolderToListAgain(std::shared_ptr<const SharedFolder>& parentHandle) {
    if (head_ == nullptr || head_->state != Folder::State::Listed) return nullptr;
    Folder* again = nullptr;
    if (head_->listAgain) {
        again = head_;  // the start
    } else if (head_->delivered < head_->order.size() && (head_->order[head_->delivered] & kSubfolder) != 0 &&
               head_->subfoldersHandedOn < head_->subfolders.size()) {
        Folder* const next = head_->subfolders[head_->subfoldersHandedOn].get();
        if (next->state == Folder::State::Listed && next->listAgain) again = next;
    }
    if (again == nullptr) return nullptr;
    again->listAgain = false;
    again->listedAgain = true;
    again->listing = FolderListing();
    again->state = Folder::State::Listing;
    ++listing_;
    parentHandle = again->parent != nullptr ? again->parent->handle : nullptr;
    return again;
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

bool WalkTree::WayBackTo(const Folder& folder, WayBack& way) const {
    way.from.reset();
    way.down.clear();
    try {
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
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool WalkTree::IsAncestorOf(const Folder& ancestor, const Folder& folder) const {
    if (ancestor.depth >= folder.depth) return false;
    const Folder* up = &folder;
    while (up->depth > ancestor.depth) up = up->parent;
    return up == &ancestor;
}

void WalkTree::Fill(Folder& folder, FolderListing&& listing, std::shared_ptr<const SharedFolder> handle,
                    std::u16string& scratch, std::u16string& nameScratch) const {
    // What a fill that memory ran out for left behind goes first.
    folder.order.clear();
    folder.files.clear();
    folder.subfolders.clear();
    folder.subfolderCount = 0;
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
    const auto passes = [&](const ListedEntry& entry) {
        if (filter_.PassesAll()) return true;
        nameScratch.clear();
        listed.AppendName(entry, nameScratch);
        return filter_.Passes(nameScratch, scratch);
    };
    for (std::uint32_t i = 0; i < listed.entries.size(); ++i) {
        const ListedEntry& entry = listed.entries[i];
        if (entry.kind == EntryKind::Folder) {
            folder.order.push_back(kSubfolder | i);
        } else if (passes(entry)) {
            folder.order.push_back(static_cast<std::uint32_t>(folder.files.size()));
            folder.files.push_back(i);
        }
    }
    folder.subfolderCount = static_cast<std::uint32_t>(subfolders);
}

std::size_t WalkTree::BytesHeldBy(const Folder& folder) {
    return sizeof(Folder) + folder.path.capacity() * sizeof(char16_t) +
           folder.listing.names.capacity() * sizeof(ListingText::value_type) +
           folder.listing.entries.capacity() * sizeof(ListedEntry) +
           (folder.order.capacity() + folder.files.capacity()) * sizeof(std::uint32_t) +
           folder.subfolders.capacity() * sizeof(std::unique_ptr<Folder>);
}

std::size_t WalkTree::FileBytesOf(const Folder& folder) {
    const std::size_t entries = std::max<std::size_t>(folder.listing.entries.size(), 1);
    const std::size_t perEntry =
        sizeof(ListedEntry) + folder.listing.names.capacity() * sizeof(ListingText::value_type) / entries;
    return folder.files.size() * (perEntry + 2 * sizeof(std::uint32_t));
}

std::size_t WalkTree::Listed(Folder& folder) {
    --listing_;
    // A folder listed again waits at the head: nothing is before it.
    Folder* const before = folder.listedAgain ? nullptr : folder.previousToList;
    if (!folder.listedAgain) Unlink(folder);
    folder.state = Folder::State::Listed;
    bool memoryRanOut = folder.listing.code == OutOfMemoryCode();
    if (folder.listing.identity.known && !(memoryRanOut && !folder.listedAgain)) {
        const auto [first, last] = walked_.equal_range(folder.listing.identity);
        const bool linkBack =
            std::any_of(first, last, [&](const auto& walked) { return IsAncestorOf(*walked.second, folder); });
        if (linkBack) {
            // Walked already on this very branch: nothing of it again.
            folder.Empty();
            folder.listing = FolderListing();
            return 0;
        }
        try {
            walked_.emplace(folder.listing.identity, &folder);
            folder.walked = true;
        } catch (const std::bad_alloc&) {
            memoryRanOut = true;
            folder.listing.code = OutOfMemoryCode();
        }
    }
    if (memoryRanOut) {
        if (!folder.listedAgain) {
            folder.listAgain = true;
            folder.Empty();
            return 0;
        }
        if (!folder.walked) folder.Empty();  // told as a failure; nothing under it is walked
    }
    if (!folder.AllSubfoldersTaken()) InsertAfter(before, folder);
    const std::size_t files = folder.files.size();
    passed_ += files;
    filesWaiting_ += files;
    if (files > 0) JoinWithFiles(folder, false);
    folder.fileBytes = FileBytesOf(folder);
    folder.bytes = &folder == head_ ? folder.fileBytes : BytesHeldBy(folder);
    heldBytes_ += folder.bytes;
    LetGoOfWhatIsNoLongerNeeded(folder);
    return folder.subfolderCount + (files > 0 ? 1 : 0);
}

WalkTree::FileRun WalkTree::TakeFilesOf(Folder& folder, std::size_t most) {
    if (!folder.withFiles) return FileRun{};
    turn_ = &folder;
    return TakeFiles(most, true);
}

WalkTree::FileRun WalkTree::TakeFiles(std::size_t most, bool spread, std::size_t mostWithoutHandle) {
    if (!spread || turn_ == nullptr) turn_ = firstWithFiles_;
    Folder& folder = *turn_;
    if (folder.handle == nullptr) most = std::max(most, mostWithoutHandle);
    const auto left = static_cast<std::uint32_t>(folder.files.size() - folder.nextFile);
    const auto count = static_cast<std::uint32_t>(std::min<std::size_t>(std::clamp<std::size_t>(most, 1, kMostRunFiles), left));
    const FileRun run{&folder, folder.nextFile, count};
    folder.nextFile += run.count;
    folder.filesOut += run.count;
    filesWaiting_ -= run.count;
    if (folder.nextFile == folder.files.size()) {
        LeaveWithFiles(folder);  // the turn passes to the next
    } else if (spread) {
        turn_ = folder.nextWithFiles;
    }
    return run;
}

const std::u16string& WalkTree::PathOf(const FileRun& run) const { return run.folder->path; }

const std::shared_ptr<const SharedFolder>& WalkTree::HandleOf(const FileRun& run) const { return run.folder->handle; }

void WalkTree::AppendNameOf(const FileRun& run, std::uint32_t i, std::u16string& out) const {
    const FolderListing& listing = run.folder->listing;
    listing.AppendName(listing.entries[run.folder->files[run.first + i] & kEntryBits], out);
}

EntryKind WalkTree::KnownKindOf(const FileRun& run, std::uint32_t i) const {
    const FolderListing& listing = run.folder->listing;
    const ListedEntry& entry = listing.entries[run.folder->files[run.first + i] & kEntryBits];
    if (listing.kernelsOwn) return EntryKind::KernelsFile;
    // What the listing saw of an entry others can change, or of a link,
    // may be something else by the time it is opened.
    if (listing.othersCanChange || entry.link) return EntryKind::Unknown;
    return entry.kind;
}

bool WalkTree::GiveBack(FileRun& run, std::uint32_t kept) {
    Folder& folder = *run.folder;
    if (kept >= run.count || folder.nextFile != run.first + run.count) return false;
    // Taken whole, it left the folders with files: it comes back first, as
    // its files are older than those of the folders listed since.
    if (!folder.withFiles) JoinWithFiles(folder, true);
    const std::uint32_t back = run.count - kept;
    folder.nextFile -= back;
    folder.filesOut -= back;
    filesWaiting_ += back;
    run.count = kept;
    return true;
}

bool WalkTree::Decided(const FileRun& run, std::vector<Decision>& decisions) {
    Folder& folder = *run.folder;
    // Room for the answers first; without it, each is made again when
    // handed on.
    const auto kept = static_cast<std::size_t>(
        std::count_if(decisions.begin(), decisions.end(), [](const Decision& d) { return !d.tryAgain; }));
    bool room = true;
    if (kept > 0) {
        // What was handed on makes room, without moving what is left for long.
        if (folder.answersHandedOn > 64 && folder.answersHandedOn * 2 > folder.answers.size()) {
            folder.answers.erase(folder.answers.begin(),
                                 folder.answers.begin() + static_cast<std::ptrdiff_t>(folder.answersHandedOn));
            folder.answersHandedOn = 0;
        }
        const std::size_t needed = folder.answers.size() + kept;
        try {
            if (folder.answers.capacity() < needed) folder.answers.reserve(std::max(needed, 2 * folder.answers.capacity()));
        } catch (const std::bad_alloc&) {
            room = false;
        }
    }
    for (Decision& decision : decisions) {
        const std::uint32_t file = run.first + decision.file;
        if (decision.tryAgain || !room) {
            folder.files[file] |= kTryAgain;
            folder.keepsNames = true;
            continue;
        }
        const auto at = std::upper_bound(
            folder.answers.begin() + static_cast<std::ptrdiff_t>(folder.answersHandedOn), folder.answers.end(), file,
            [](std::uint32_t n, const Folder::FileAnswer& answer) { return n < answer.file; });
        folder.answers.insert(at, Folder::FileAnswer{file, decision.hit, std::move(decision.failure),
                                                     std::move(decision.path)});  // within the room made
        folder.files[file] |= kAnswered;
    }
    decisions.clear();
    for (std::uint32_t i = 0; i < run.count; ++i) folder.files[run.first + i] |= kDecided;
    folder.filesOut -= run.count;
    LetGoOfWhatIsNoLongerNeeded(folder);
    return HeadReady();
}

void WalkTree::LetGoOfWhatIsNoLongerNeeded(Folder& folder) {
    if (!NothingMoreTaken(folder) || folder.keepsNames) return;
    // Kept until handed on: the failure's path, and the folder's identity
    // (the walk's record of what is being walked).
    try {
        if (folder.handle != nullptr) leftovers_.handles_.push_back(std::move(folder.handle));
        if (folder.listing.code == 0 && folder.path.capacity() > 0) leftovers_.texts_.push_back(std::move(folder.path));
        if (folder.listing.names.capacity() > 0) leftovers_.names_.push_back(std::move(folder.listing.names));
    } catch (const std::bad_alloc&) {
        // Let go of here, then.
        folder.handle.reset();
        if (folder.listing.code == 0) std::u16string().swap(folder.path);
        ListingText().swap(folder.listing.names);
    }
    if (folder.listing.code == 0) folder.path.clear();
    folder.listing.names.clear();
    std::vector<ListedEntry>().swap(folder.listing.entries);
}

bool WalkTree::NothingMoreTaken(const Folder& folder) {
    return folder.state == Folder::State::Listed && folder.AllSubfoldersTaken() &&
           folder.nextFile == folder.files.size() && folder.filesOut == 0;
}

bool WalkTree::HeadReady() const {
    if (head_ == nullptr || head_->state != Folder::State::Listed) return false;
    const Folder& head = *head_;
    if (head.listAgain || head.delivered == head.order.size()) return true;
    const std::uint32_t item = head.order[head.delivered];
    if ((item & kSubfolder) != 0) {
        return head.subfoldersHandedOn < head.subfolders.size() &&
               head.subfolders[head.subfoldersHandedOn]->state == Folder::State::Listed;
    }
    return (head.files[item] & kDecided) != 0;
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
    std::size_t handedOn = 0;
    try {
        handedOn = Advance(deliveries);
    } catch (...) {
        inHand_ += handedOn;
        throw;
    }
    inHand_ += handedOn;
    return handedOn;
}

std::size_t WalkTree::Advance(std::vector<Delivery>& deliveries) {
    std::size_t handedOn = 0;
    while (head_ != nullptr && head_->state == Folder::State::Listed && !head_->listAgain &&
           deliveries.size() < deliveries.capacity()) {
        Folder& head = *head_;
        if (head.delivered < head.order.size()) {
            const std::uint32_t item = head.order[head.delivered];
            if ((item & kSubfolder) != 0) {
                if (head.subfoldersHandedOn >= head.subfolders.size()) return handedOn;
                Folder& subfolder = *head.subfolders[head.subfoldersHandedOn];
                if (subfolder.state != Folder::State::Listed || subfolder.listAgain) return handedOn;
                head_ = &subfolder;
                // The folders the head is in are the walk alone's too, but
                // for their files: what the window bounds is the rest.
                heldBytes_ -= std::min(heldBytes_, subfolder.bytes - subfolder.fileBytes);
                subfolder.bytes = subfolder.fileBytes;
                continue;
            }
            const std::uint32_t file = head.files[item];
            if ((file & kDecided) == 0) return handedOn;
            if ((file & kTryAgain) != 0) {
                Delivery again;
                again.kind = Delivery::Kind::TryAgain;
                const FileRun one{&head, item, 1};
                again.path = head.path;
                again.path += kPathSeparator;
                AppendNameOf(one, 0, again.path);
                again.folder = head.handle;
                again.known = KnownKindOf(one, 0);
                deliveries.push_back(std::move(again));  // within the capacity
            } else if ((file & kAnswered) != 0) {
                Folder::FileAnswer& answer = head.answers[head.answersHandedOn++];
                Delivery& delivery = deliveries.emplace_back();
                delivery.kind = answer.failure ? Delivery::Kind::FileFailed : Delivery::Kind::Hit;
                delivery.path = std::move(answer.path);
                delivery.failure = std::move(answer.failure);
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
        bytesInHand_ += head.bytes;
        Folder* const parent = head.parent;
        if (parent == nullptr) {
            head_ = nullptr;
            return handedOn;
        }
        std::unique_ptr<Folder>& done = parent->subfolders[parent->subfoldersHandedOn];
        try {
            leftovers_.folders_.push_back(std::move(done));
        } catch (const std::bad_alloc&) {
            done.reset();  // freed here, then
        }
        ++parent->subfoldersHandedOn;
        ++parent->delivered;
        head_ = parent;
    }
    return handedOn;
}

void WalkTree::HandedOn(std::size_t files) {
    inHand_ -= files;
    heldBytes_ -= std::min(heldBytes_, bytesInHand_);
    bytesInHand_ = 0;
}

}  // namespace textsearch
