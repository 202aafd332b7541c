// The folder listing on Linux. A folder's entries are read whole when its
// listing opens, and its descriptor is handed to the folder chain, so that
// no listing holds a descriptor of its own while the walk is deeper.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "io/folder_chain_posix.h"
#include "io/folder_identity_posix.h"
#include "textsearch/host_path.h"
#include "walk/entries_posix.h"
#include "walk/listing.h"

namespace textsearch {

namespace {

constexpr std::u16string_view kEveryEntry = u"*.*";

// The walk's listing of one folder: its entries in the order the file
// system gave them, and how far it has come.
struct Listing {
    std::string names;
    std::vector<HostEntry> entries;
    int endCode = kEndOfEntries;  // what follows the last entry: the end, or the read's error
    std::size_t next = 0;
    OpenFolders::Chain* chain = nullptr;  // that holds the folder, when there is one
    std::size_t level = 0;                // in the chain
};

}  // namespace

bool IsEndOfListing(int code) { return code == kEndOfEntries; }

int OutOfMemoryCode() { return ENOMEM; }

int FindNext(TSearchRec& rec) {
    auto* listing = static_cast<Listing*>(rec.FindHandle);
    if (listing == nullptr) return EBADF;
    while (listing->next < listing->entries.size()) {
        const HostEntry& entry = listing->entries[listing->next++];
        if ((entry.attr & rec.ExcludeAttr) != 0) continue;
        const char* name = listing->names.c_str() + entry.nameAt;
        rec.Attr = entry.attr;
        rec.Name.clear();
        AppendTextFromHostBytes(name, rec.Name);
        if (listing->chain != nullptr)
            listing->chain->SetCurrentEntry(listing->level, name, entry.kind, (entry.attr & faSymLink) != 0);
        return 0;
    }
    return listing->endCode;
}

int FindFirst(const std::u16string& pattern, std::int32_t attr, TSearchRec& rec) {
    FindClose(rec);
    const std::u16string_view text(pattern);
    if (!text.ends_with(kEveryEntry)) return EINVAL;
    const std::u16string_view folder = text.substr(0, text.size() - kEveryEntry.size());
    if (!folder.empty() && folder.back() != kPathSeparator) return EINVAL;

    OpenFolders::Chain* chain = rec.Folders != nullptr ? &rec.Folders->chain() : nullptr;
    const int fd = chain != nullptr ? chain->OpenFolder(folder) : OpenFolderByPath(folder);
    if (fd < 0) return errno;
    std::unique_ptr<Listing> listing;
    try {
        listing = std::make_unique<Listing>();
        struct stat facts;
        const bool known = fstat(fd, &facts) == 0;
        const struct stat* const status = known ? &facts : nullptr;
        const FolderStanding standing = chain != nullptr ? chain->Judge(folder, fd, status) : FolderStanding();
        // A folder not entered lists as empty, with no failure.
        if (standing.entered)
            listing->endCode = ReadHostEntries(fd, listing->names, listing->entries, standing.kernelsOwn);
        rec.Folder = known ? IdentityOf(facts) : FolderIdentity{};
        if (chain != nullptr) {
            listing->level = chain->Push(folder, fd, status, standing);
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
