// The folder walk: depth-first, pre-order, every entry in the order the
// host's listing yields it, with a visitor told about folders and files.
#pragma once

#include <cstdint>
#include <string>

#include "walk/listing.h"

namespace textsearch {

class OpenFolders;

inline constexpr std::int32_t fkMatch = 0;   // a file whose extension passed the filter
inline constexpr std::int32_t fkFolder = 1;  // the folder of the level making the call
inline constexpr std::int32_t fkFile = 2;    // any entry that is not a folder

// A plain procedure: the walk passes nothing but these three. `Stop` is the
// calling level's flag; setting it ends that level after the entry under way.
using TFindFileProc = void (*)(const std::u16string& Path, std::int32_t Kind, bool& Stop);

// True when the directory bit is set in the entry's attributes.
bool IsDirectoryEntry(const TSearchRec& rec);

// The same calls for an object, which carries what it needs with it, and
// one more: a folder that could not be listed, or not to its end, with the
// host's error code (see SystemErrorText), told once the folder's level ends.
class TWalkVisitor {
public:
    virtual ~TWalkVisitor() = default;
    virtual void Visit(const std::u16string& Path, std::int32_t Kind, bool& Stop) = 0;
    virtual void ListingFailed(const std::u16string& /*Folder*/, int /*ErrorCode*/) {}
};

// Walks `Path` (one trailing separator stripped, otherwise taken as it is)
// and all of its subfolders. Each level calls `Proc` with fkFolder first and
// after each subfolder, with fkFile for every entry that is not a folder, and
// with fkMatch right after it when the entry's lower-cased extension occurs in
// the lower-cased `ExtFilter`, or the filter holds "*.*". Returns how many
// files passed, less those whose fkMatch call failed. Never fails: a failure of
// the visitor or the listing skips that entry or ends that level. A folder
// link that leads back into a folder being walked is not listed again.
// `Proc` may be null: the tree is still walked and counted. The walk uses no
// recursion, and on POSIX hosts a few folder handles however deep the tree.
std::int32_t FindFiles(const std::u16string& Path, const std::u16string& ExtFilter,
                       TFindFileProc Proc);

// The same walk for a visitor object. The walk's listings join `Folders`,
// through which the visitor may open the files it is handed (see
// ReadOnlyFile).
std::int32_t FindFiles(const std::u16string& Path, const std::u16string& ExtFilter, TWalkVisitor& Visitor,
                       OpenFolders& Folders);

}  // namespace textsearch
