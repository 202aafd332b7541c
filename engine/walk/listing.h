// The host's folder listing: one listing per find record, entries in the
// order the file system yields them, nothing sorted. On POSIX hosts a
// folder's entries are read when its listing opens, and the folder joins
// the walk's OpenFolders, so that paths of any length and trees of any depth
// can be walked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace textsearch {

class OpenFolders;
class ListingsAhead;

// A folder's entries read whole by another thread ahead of the walk, in the
// host's own form, with the identity of the folder read.
struct ListingRead;
struct ListingReadDeleter {
    void operator()(ListingRead* listing) const noexcept;
};
using ReadAheadListing = std::unique_ptr<ListingRead, ListingReadDeleter>;

// Attribute bits of an entry.
inline constexpr std::int32_t faReadOnly = 0x01;
inline constexpr std::int32_t faHidden = 0x02;
inline constexpr std::int32_t faSysFile = 0x04;
inline constexpr std::int32_t faDirectory = 0x10;
inline constexpr std::int32_t faArchive = 0x20;
inline constexpr std::int32_t faSymLink = 0x400;
inline constexpr std::int32_t faAnyFile = 0x1FF;

// Identity of a listed folder, for telling when a folder link leads back into
// a folder already being walked: the device and inode, or on Windows the
// volume's serial number and the 128-bit file id. `known` is false where the
// host cannot say.
struct FolderIdentity {
    bool known = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t inodeHigh = 0;  // the upper half of a 128-bit file id
    bool operator==(const FolderIdentity&) const = default;
};

struct TSearchRec {
    std::u16string Name;    // the entry's name
    std::int32_t Attr = 0;  // the entry's attribute bits
    FolderIdentity Folder;  // the listed folder itself
    std::int32_t ExcludeAttr = 0;
    void* FindHandle = nullptr;
    // Set before FindFirst: the walk's open folders, which the listing opens
    // its folder through and joins until FindClose. Null: by its path alone.
    OpenFolders* Folders = nullptr;
    // Set before FindFirst: listings read ahead, one of which stands in for
    // reading the folder when it is of this very folder, and to which the
    // subfolders of a folder read here are announced. Null: none.
    ListingsAhead* Ahead = nullptr;

    TSearchRec() = default;
    TSearchRec(const TSearchRec&) = delete;
    TSearchRec& operator=(const TSearchRec&) = delete;
};

// Opens a listing of the folder named by `pattern`, which is the folder text
// followed by the separator and "*.*" (every entry, names without a dot
// included). Entries that carry faHidden, faSysFile or faDirectory are left
// out unless `attr` holds that bit. Returns 0 with `rec` holding the first
// entry; otherwise a nonzero code and no listing left open.
int FindFirst(const std::u16string& pattern, std::int32_t attr, TSearchRec& rec);

// 0 with `rec` holding the next entry; nonzero at the end and on any error.
int FindNext(TSearchRec& rec);

// Reads the folder `folderText` (ending in the separator) whole, by its path,
// on any thread, for FindFirst to take in its turn; appends the names of its
// subfolders to `subfolderNames` (those reached through a link left out: the
// walk decides where a link may lead) and its size in memory to `bytes`.
// Null when it could not be read whole.
ReadAheadListing ReadListingAhead(std::u16string_view folderText, std::vector<std::u16string>& subfolderNames,
                                  std::size_t& bytes);

// Ends the listing; harmless when none is open.
void FindClose(TSearchRec& rec);

// True when a nonzero code of FindFirst or FindNext means only that there
// are no (more) entries; any other code is the reason the folder could not
// be listed, or not to its end (see SystemErrorText).
bool IsEndOfListing(int code);

// The host's code for a listing that memory ran out for.
int OutOfMemoryCode();

}  // namespace textsearch
