// The host's folder listing: one listing per find record, entries in the
// order the file system yields them, nothing sorted. On POSIX hosts a
// folder's entries are read when its listing opens, and the folder joins
// the walk's OpenFolders, so that paths of any length and trees of any depth
// can be walked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "io/folder_identity.h"

namespace textsearch {

class OpenFolders;

// Attribute bits of an entry.
inline constexpr std::int32_t faReadOnly = 0x01;
inline constexpr std::int32_t faHidden = 0x02;
inline constexpr std::int32_t faSysFile = 0x04;
inline constexpr std::int32_t faDirectory = 0x10;
inline constexpr std::int32_t faArchive = 0x20;
inline constexpr std::int32_t faSymLink = 0x400;
inline constexpr std::int32_t faAnyFile = 0x1FF;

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

// Ends the listing; harmless when none is open.
void FindClose(TSearchRec& rec);

// True when a nonzero code of FindFirst or FindNext means only that there
// are no (more) entries; any other code is the reason the folder could not
// be listed, or not to its end (see SystemErrorText).
bool IsEndOfListing(int code);

// The host's code for a listing that memory ran out for.
int OutOfMemoryCode();

}  // namespace textsearch
