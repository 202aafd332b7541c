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

#include "io/folder_state.h"

namespace textsearch {

class OpenFolders;
class ListingsAhead;

// A folder's entries read whole by another thread ahead of the walk, in the
// host's own form, with the state of the folder just before they were read.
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

// The subfolders of one listing in its order, those reached through a link
// left out (the walk decides where a link may lead): what reading ahead
// needs of a listing, shared with it rather than copied, however many there
// are. Never changed once made; read on any thread.
class Subfolders {
public:
    virtual ~Subfolders() = default;
    virtual std::size_t Count() const = 0;
    // Appends the name of the first subfolder at or after position `at`,
    // and past any the walk's own listing of them has come to, to `name`,
    // and moves `at` past it; false when none is left.
    virtual bool Next(std::size_t& at, std::u16string& name) const = 0;
};

struct TSearchRec {
    std::u16string Name;    // the entry's name
    std::int32_t Attr = 0;  // the entry's attribute bits
    // The listed folder itself, for telling when a folder link leads back
    // into a folder already being walked.
    FolderIdentity Folder;
    std::int32_t ExcludeAttr = 0;
    void* FindHandle = nullptr;
    // Set before FindFirst: the walk's open folders, which the listing opens
    // its folder through and joins until FindClose. Null: by its path alone.
    OpenFolders* Folders = nullptr;
    // Set before FindFirst: listings read ahead, one of which stands in for
    // reading the folder when it is certain to be what reading it now would
    // give (StillCurrent), and to which the subfolders of a folder read here
    // are announced. Null: none.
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
// on any thread, for FindFirst to take in its turn; adds its size in memory
// to `bytes`. Null when it could not be read whole.
ReadAheadListing ReadListingAhead(std::u16string_view folderText, std::size_t& bytes);

// The state of the folder just before `listing` was read.
const FolderState& StateBeforeReading(const ListingRead& listing);

// The subfolders of `listing`, sharing its names.
std::shared_ptr<const Subfolders> SubfoldersOf(const ListingRead& listing);

// Ends the listing; harmless when none is open.
void FindClose(TSearchRec& rec);

// True when a nonzero code of FindFirst or FindNext means only that there
// are no (more) entries; any other code is the reason the folder could not
// be listed, or not to its end (see SystemErrorText).
bool IsEndOfListing(int code);

// The host's code for a listing that memory ran out for.
int OutOfMemoryCode();

}  // namespace textsearch
