// The folder listing on Linux. A folder's entries are read whole when its
// listing opens, and its descriptor is handed to the folder chain, so that
// no listing holds a descriptor of its own while the walk is deeper.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

#include "io/folder_chain_posix.h"
#include "io/folder_state_posix.h"
#include "io/owners_kept_posix.h"
#include "textsearch/host_path.h"
#include "walk/entries_posix.h"
#include "walk/listing.h"
#include "walk/listings_ahead.h"

namespace textsearch {

namespace {

constexpr std::u16string_view kEveryEntry = u"*.*";

// What FindNext returns once every entry has been taken.
constexpr int kEndOfListing = kEndOfEntries;

using Entry = HostEntry;

bool IsSubfolder(const Entry& entry, const char* name) {
    return entry.kind == EntryKind::Folder && (entry.attr & faSymLink) == 0 && !IsDotOrDotDot(name);
}

// One folder's entries in the order the file system gave them, never
// changed once read: the walk lists from them, and reading ahead shares
// them for the names of the subfolders.
struct Entries final : Subfolders {
    std::string names;
    std::vector<Entry> entries;
    int endCode = kEndOfListing;  // what follows the last entry: the end, or the read's error
    std::size_t subfolders = 0;
    bool hasLinks = false;
    // How far the walk's listing of these entries has come, for reading
    // ahead to go on from there.
    mutable std::atomic<std::size_t> walkedTo{0};

    std::size_t Count() const override { return subfolders; }

    bool Next(std::size_t& at, std::u16string& name) const override {
        at = std::max(at, walkedTo.load(std::memory_order_relaxed));
        while (at < entries.size()) {
            const Entry& entry = entries[at++];
            const char* entryName = names.c_str() + entry.nameAt;
            if (!IsSubfolder(entry, entryName)) continue;
            AppendTextFromHostBytes(entryName, name);
            return true;
        }
        return false;
    }

    std::size_t Bytes() const { return sizeof *this + names.capacity() + entries.capacity() * sizeof(Entry); }
};

// The walk's listing of one folder: its entries, and how far it has come.
struct Listing {
    std::shared_ptr<const Entries> read;
    // For a listing read ahead: its links, by their place in the entries,
    // with what they lead to looked at again (see ListWithAhead).
    std::vector<std::pair<std::size_t, Entry>> relinked;
    std::size_t nextRelinked = 0;
    std::size_t next = 0;
    OpenFolders::Chain* chain = nullptr;  // that holds the folder, when there is one
    std::size_t level = 0;                // in the chain
};

// Reads every entry of the folder open as `fd`.
void ReadEntries(int fd, Entries& read) {
    read.endCode = ReadHostEntries(fd, read.names, read.entries);
    for (const Entry& entry : read.entries) {
        if (IsSubfolder(entry, read.names.c_str() + entry.nameAt)) ++read.subfolders;
        if ((entry.attr & faSymLink) != 0) read.hasLinks = true;
    }
}

std::shared_ptr<const Entries> ReadAll(int fd) {
    auto read = std::make_shared<Entries>();
    ReadEntries(fd, *read);
    return read;
}

}  // namespace

// A listing read ahead, and the folder's state before it was read.
struct ListingRead {
    std::shared_ptr<const Entries> read;
    FolderState state;
};

void ListingReadDeleter::operator()(ListingRead* listing) const noexcept { delete listing; }

const FolderState& StateBeforeReading(const ListingRead& listing) { return listing.state; }

std::shared_ptr<const Subfolders> SubfoldersOf(const ListingRead& listing) { return listing.read; }

namespace {

// Takes the listing of the folder open as `fd` read ahead, when it is
// certain to be what reading the folder now would give; otherwise reads the
// folder and announces its subfolders, to be read ahead in turn. A folder
// whose listing was read ahead is open only as a handle (`asHandle`), which
// on a share spares a request; to be read here it is opened anew, and `fd`
// becomes that descriptor. A link's target may have changed without its
// folder changing: in a listing read ahead each link is looked at again, as
// reading now would. Returns 0, or the code of the failure to open it anew.
int ListWithAhead(ListingsAhead& ahead, std::u16string_view folderText, int& fd, bool asHandle,
                  const struct stat* facts, OpenFolders::Chain* chain, Listing& listing) {
    FolderState now;
    if (facts != nullptr && ahead.Begun()) {
        now = StateOf(*facts);
        now.timesKept = chain != nullptr ? chain->KernelKeepsOwnersOf(fd, *facts) : KernelKeepsOwners(fd);
    }
    if (ReadAheadListing ready = ahead.Take(folderText, now)) {
        listing.read = std::move(ready->read);
        if (!listing.read->hasLinks) return 0;
        const std::vector<Entry>& entries = listing.read->entries;
        for (std::size_t at = 0; at < entries.size(); ++at) {
            Entry entry = entries[at];
            if ((entry.attr & faSymLink) == 0) continue;
            entry.kind = LinkedKind(fd, listing.read->names.c_str() + entry.nameAt);
            entry.attr = (entry.attr & ~faDirectory) | KindAttributes(entry.kind);
            listing.relinked.emplace_back(at, entry);
        }
        return 0;
    }
    if (asHandle) {
        const int toList = OpenToList(fd);
        const int code = errno;
        close(fd);
        fd = toList;
        if (fd < 0) return code;
    }
    listing.read = ReadAll(fd);
    if (ahead.Begun()) ahead.Announce(folderText, listing.read);
    return 0;
}

}  // namespace

ReadAheadListing ReadListingAhead(std::u16string_view folderText, std::size_t& bytes) {
    const int fd = OpenFolderByPath(folderText);
    if (fd < 0) return nullptr;
    ReadAheadListing ready;
    try {
        ready.reset(new ListingRead);
        ready->state = StateBeforeListing(fd);
        ready->read = ReadAll(fd);
    } catch (...) {
        close(fd);
        throw;
    }
    close(fd);
    if (!ready->state.identity.known || ready->read->endCode != kEndOfListing) return nullptr;
    bytes += sizeof(ListingRead) + ready->read->Bytes();
    return ready;
}

bool IsEndOfListing(int code) { return code == kEndOfListing; }

int OutOfMemoryCode() { return ENOMEM; }

int FindNext(TSearchRec& rec) {
    auto* listing = static_cast<Listing*>(rec.FindHandle);
    if (listing == nullptr) return EBADF;
    const std::vector<Entry>& entries = listing->read->entries;
    while (listing->next < entries.size()) {
        const std::size_t at = listing->next++;
        const bool relinked =
            listing->nextRelinked < listing->relinked.size() && listing->relinked[listing->nextRelinked].first == at;
        const Entry& entry = relinked ? listing->relinked[listing->nextRelinked++].second : entries[at];
        if ((entry.attr & rec.ExcludeAttr) != 0) continue;
        listing->read->walkedTo.store(listing->next, std::memory_order_relaxed);
        const char* name = listing->read->names.c_str() + entry.nameAt;
        rec.Attr = entry.attr;
        rec.Name.clear();
        AppendTextFromHostBytes(name, rec.Name);
        if (listing->chain != nullptr)
            listing->chain->SetCurrentEntry(listing->level, name, entry.kind, (entry.attr & faSymLink) != 0);
        return 0;
    }
    return listing->read->endCode;
}

int FindFirst(const std::u16string& pattern, std::int32_t attr, TSearchRec& rec) {
    FindClose(rec);
    const std::u16string_view text(pattern);
    if (!text.ends_with(kEveryEntry)) return EINVAL;
    const std::u16string_view folder = text.substr(0, text.size() - kEveryEntry.size());
    if (!folder.empty() && folder.back() != kPathSeparator) return EINVAL;

    OpenFolders::Chain* chain = rec.Folders != nullptr ? &rec.Folders->chain() : nullptr;
    const bool asHandle = rec.Ahead != nullptr && rec.Ahead->Holds(folder);
    int fd = chain != nullptr ? chain->OpenFolder(folder, !asHandle) : OpenFolderByPath(folder, !asHandle);
    if (fd < 0) return errno;
    std::unique_ptr<Listing> listing;
    try {
        listing = std::make_unique<Listing>();
        struct stat facts;
        const bool known = fstat(fd, &facts) == 0;
        if (rec.Ahead != nullptr) {
            if (const int code =
                    ListWithAhead(*rec.Ahead, folder, fd, asHandle, known ? &facts : nullptr, chain, *listing))
                return code;  // opened as a handle, and not for listing
        } else {
            listing->read = ReadAll(fd);
        }
        rec.Folder = known ? IdentityOf(facts) : FolderIdentity{};
        if (chain != nullptr) {
            listing->level = chain->Push(folder, fd, known ? &facts : nullptr);
            listing->chain = chain;
        } else {
            close(fd);
        }
    } catch (...) {
        close(fd);  // out of memory before the chain took it
        throw;
    }
    rec.ExcludeAttr = ~attr & (faHidden | faSysFile | faDirectory);
    rec.FindHandle = listing.release();
    const int code = FindNext(rec);
    if (code != 0) FindClose(rec);
    return code;
}

void FindClose(TSearchRec& rec) {
    auto* listing = static_cast<Listing*>(rec.FindHandle);
    if (listing == nullptr) return;
    if (listing->chain != nullptr) listing->chain->Pop(listing->level);
    delete listing;
    rec.FindHandle = nullptr;
}

}  // namespace textsearch
