// A folder's entries read straight from the kernel on Linux, in the order
// the file system gives them, with what each is as far as the listing can
// tell: folder links count as folders, as a walk must enter them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "io/open_folders.h"
#include "walk/folder_lister.h"

namespace textsearch {

struct HostEntry {
    std::size_t nameAt;  // of the name, NUL-terminated, in the names
    std::int32_t attr;   // the listing's attribute bits (faDirectory, faHidden, faSymLink)
    EntryKind kind;
};

// What ReadHostEntries returns once every entry has been read.
inline constexpr int kEndOfEntries = -1;

// Appends every entry of the folder open as `fd` ("." and ".." among them)
// to `entries` and their names to `names`; the descriptor stays the
// folder's handle, with no stream of its own. Returns kEndOfEntries, or the
// error that ended the reading, after the entries read before it. In a
// folder on the kernel's own file systems (`kernelsOwn`, see FolderStanding)
// links and the files never opened there (NeverOpenedOnTheKernelsOwn) are
// left out: the walk neither follows nor opens them.
int ReadHostEntries(int fd, std::string& names, std::vector<HostEntry>& entries, bool kernelsOwn = false);

// The same into a walk's listing: "." and ".." left out, each name kept in
// the host's bytes, each link marked.
int ReadListedEntries(int fd, std::string& names, std::vector<ListedEntry>& entries, bool kernelsOwn = false);

// What the link `name` in the folder open as `folder` leads to, now; a link
// that leads nowhere is Unknown.
EntryKind LinkedKind(int folder, const char* name);

// The attribute bits that go with `kind`.
constexpr std::int32_t KindAttributes(EntryKind kind) { return kind == EntryKind::Folder ? 0x10 : 0; }

inline bool IsDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

}  // namespace textsearch
