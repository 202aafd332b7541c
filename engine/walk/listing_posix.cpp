// The folder listing on Linux. A folder's entries are read whole when its
// listing opens, and its descriptor is handed to the folder chain, so that
// no listing holds a descriptor of its own while the walk is deeper.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

#include "io/folder_chain_posix.h"
#include "textsearch/host_path.h"
#include "walk/listing.h"
#include "walk/listings_ahead.h"

namespace textsearch {

namespace {

constexpr std::u16string_view kEveryEntry = u"*.*";

// What FindNext returns once every entry has been taken.
constexpr int kEndOfListing = -1;

bool IsDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

struct Entry {
    std::size_t nameAt;  // offset of the name, NUL-terminated, in the names
    std::int32_t attr;
    EntryKind kind;
};

// One folder's entries in the order the file system gave them.
struct Listing {
    std::string names;
    std::vector<Entry> entries;
    std::size_t next = 0;
    int endCode = kEndOfListing;  // what follows the last entry: the end, or the read's error
    OpenFolders::Chain* chain = nullptr;  // that holds the folder, when there is one
    std::size_t level = 0;                // in the chain
};

// The names of the subfolders a listing holds, those behind a link left out.
void AppendSubfolderNames(const Listing& listing, std::vector<std::u16string>& names) {
    for (const Entry& entry : listing.entries) {
        if (entry.kind != EntryKind::Folder || (entry.attr & faSymLink) != 0) continue;
        const char* name = listing.names.c_str() + entry.nameAt;
        if (IsDotOrDotDot(name)) continue;
        names.push_back(TextFromHostBytes(name));
    }
}

std::int32_t KindAttributes(EntryKind kind) { return kind == EntryKind::Folder ? faDirectory : 0; }

// Folder links count as folders, as the walk must enter them; a link that
// leads nowhere is a file.
EntryKind KindOf(int folder, const dirent64* entry, std::int32_t& attr) {
    struct stat st;
    unsigned char type = entry->d_type;
    if (type == DT_UNKNOWN) {
        if (fstatat(folder, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) return EntryKind::Unknown;
        type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : S_ISREG(st.st_mode) ? DT_REG : DT_FIFO;
    }
    switch (type) {
        case DT_DIR: return EntryKind::Folder;
        case DT_REG: return EntryKind::RegularFile;
        case DT_LNK:
            attr |= faSymLink;
            if (fstatat(folder, entry->d_name, &st, 0) != 0) return EntryKind::Unknown;
            return S_ISDIR(st.st_mode) ? EntryKind::Folder : S_ISREG(st.st_mode) ? EntryKind::RegularFile
                                                                                  : EntryKind::Special;
        default: return EntryKind::Special;
    }
}

// Reads every entry of the folder open as `fd`, straight from the kernel:
// the descriptor stays the folder's handle, with no stream of its own.
void ReadEntries(int fd, Listing& listing) {
    alignas(dirent64) char block[16384];
    for (;;) {
        const ssize_t got = getdents64(fd, block, sizeof block);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            if (got < 0) listing.endCode = errno;
            return;
        }
        for (ssize_t at = 0; at < got;) {
            const auto* entry = reinterpret_cast<const dirent64*>(block + at);
            at += entry->d_reclen;
            std::int32_t attr = 0;
            if (entry->d_name[0] == '.' && !IsDotOrDotDot(entry->d_name)) attr |= faHidden;
            const EntryKind kind = IsDotOrDotDot(entry->d_name) ? EntryKind::Folder : KindOf(fd, entry, attr);
            listing.entries.push_back(Entry{listing.names.size(), attr | KindAttributes(kind), kind});
            listing.names.append(entry->d_name);
            listing.names.push_back('\0');
        }
    }
}

}  // namespace

// A listing read ahead, and the folder it is of.
struct ListingRead {
    Listing listing;
    FolderIdentity identity;
};

void ListingReadDeleter::operator()(ListingRead* listing) const noexcept { delete listing; }

namespace {

// Takes the listing of the folder open as `fd` that was read ahead, when it
// is of this very folder; otherwise reads the folder and announces its
// subfolders, to be read ahead in turn.
void ListWithAhead(ListingsAhead& ahead, std::u16string_view folderText, int fd, const struct stat* facts,
                   Listing& listing) {
    if (ReadAheadListing ready = ahead.Take(folderText);
        ready != nullptr && facts != nullptr && ready->identity == IdentityOf(*facts)) {
        listing = std::move(ready->listing);
        return;
    }
    ReadEntries(fd, listing);
    if (!ahead.Begun()) return;
    try {
        std::vector<std::u16string> subfolderNames;
        AppendSubfolderNames(listing, subfolderNames);
        ahead.Announce(folderText, subfolderNames);
    } catch (const std::bad_alloc&) {
        // Not read ahead: the walk reads those folders itself.
    }
}

}  // namespace

ReadAheadListing ReadListingAhead(std::u16string_view folderText, std::vector<std::u16string>& subfolderNames,
                                  std::size_t& bytes) {
    const int fd = OpenFolderByPath(folderText);
    if (fd < 0) return nullptr;
    ReadAheadListing read;
    try {
        read.reset(new ListingRead);
        read->identity = IdentityOf(fd);
        ReadEntries(fd, read->listing);
    } catch (...) {
        close(fd);
        throw;
    }
    close(fd);
    if (!read->identity.known || read->listing.endCode != kEndOfListing) return nullptr;
    AppendSubfolderNames(read->listing, subfolderNames);
    const Listing& listing = read->listing;
    bytes += sizeof(ListingRead) + listing.names.capacity() + listing.entries.capacity() * sizeof(Entry);
    return read;
}

bool IsEndOfListing(int code) { return code == kEndOfListing; }

int OutOfMemoryCode() { return ENOMEM; }

int FindNext(TSearchRec& rec) {
    auto* listing = static_cast<Listing*>(rec.FindHandle);
    if (listing == nullptr) return EBADF;
    while (listing->next < listing->entries.size()) {
        const Entry& entry = listing->entries[listing->next++];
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
        if (rec.Ahead != nullptr) {
            ListWithAhead(*rec.Ahead, folder, fd, known ? &facts : nullptr, *listing);
        } else {
            ReadEntries(fd, *listing);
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
