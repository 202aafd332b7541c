// One folder of a walk listed whole, on whichever thread is free: its
// entries in the order the host yields them, and what a walk must know of
// the folder. Where the host opens relative to handles (Linux), a subfolder
// is opened relative to its parent's descriptor, so that paths of any
// length and trees of any depth are listed, and the listing hands the
// folder's descriptor on for its own entries to be opened through.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "io/folder_identity.h"
#include "io/open_folders.h"

namespace textsearch {

// A listing's names as the host gives them, kept so: the host's bytes on
// POSIX hosts (a name is made text only where it is needed: a folder of a
// million files holds no second copy of its names), UTF-16 on Windows.
#ifdef _WIN32
using ListingText = std::u16string;
#else
using ListingText = std::string;
#endif

struct ListedEntry {
    std::uint32_t nameAt;    // of the name, NUL-terminated, in FolderListing::names
    std::uint32_t nameSize;  // in the names' units
    // What the listing saw: Folder for a subfolder and for a link to one,
    // which a walk enters; Unknown where the listing cannot tell a file's kind.
    EntryKind kind;
    bool link;  // a link (on Windows, any reparse point)
};

struct FolderListing {
    ListingText names;
    std::vector<ListedEntry> entries;  // "." and ".." left out
    FolderIdentity identity;           // known once the folder was opened, where the host can say
    // 0 when every entry was read; otherwise the host's code of the failure
    // (see SystemErrorText) that kept the folder from being listed, or
    // listed to its end: the entries read before it stay.
    int code = 0;
    // Whether the kernel keeps the owners of the folder's file system, and
    // whether someone other than this user or the administrator can change
    // what its entries are (see FolderTrust), by this folder and those above
    // it. True where the host does not tell (Windows).
    bool ownersKept = false;
    bool othersCanChange = true;
    // Whether the folder lies on the kernel's own file systems (see
    // FolderStanding): its links and the files never opened there are left
    // out, and its files are read as such (EntryKind::KernelsFile). A
    // kernel's file system mounted below the start is listed as empty.
    bool kernelsOwn = false;
    // The folder's descriptor, open for listing, the caller's to keep or to
    // close (CloseFolderHandle); -1 where the host has none, and on failure.
    std::intptr_t handle = -1;

    std::basic_string_view<ListingText::value_type> Name(const ListedEntry& entry) const {
        return {names.data() + entry.nameAt, entry.nameSize};
    }
    // The entry's name appended to `out`, as text.
    void AppendName(const ListedEntry& entry, std::u16string& out) const;
    // One more entry, its name given as text.
    void Add(std::u16string_view name, EntryKind kind, bool link);
};

// Where a folder to list lies.
struct FolderPlace {
    // The folder's whole text, without a trailing separator ("" for the
    // root of a POSIX host).
    std::u16string_view path;
    // For a subfolder: its parent's listing, and a descriptor of the parent
    // where the host has them (-1 otherwise), and the entry that leads to it.
    const FolderListing* parent = nullptr;
    std::intptr_t parentHandle = -1;
    std::u16string_view name;
    bool link = false;
};

class FolderLister {
public:
    FolderLister();
    ~FolderLister();
    FolderLister(const FolderLister&) = delete;
    FolderLister& operator=(const FolderLister&) = delete;

    // Lists the folder at `place`. A start is opened by its path; a
    // subfolder relative to its parent's handle where there is one,
    // otherwise by its path. Never fails: a failure is the listing's code.
    // Safe on any number of threads at once.
    FolderListing List(const FolderPlace& place);

    // The subfolder `name` of the folder open as `parent` opened again when
    // it is still the folder `identity`, as a handle its entries open
    // through, which cannot list it (and costs a share no request beyond
    // the lookup of its name); -1 otherwise and where the host has no
    // handles. Safe on any number of threads.
    static std::intptr_t Reopen(std::intptr_t parent, std::u16string_view name, const FolderIdentity& identity);

    // The start `path` (as FolderPlace::path) opened again by its path when
    // it is still the folder `identity`; -1 otherwise.
    static std::intptr_t ReopenStart(std::u16string_view path, const FolderIdentity& identity);

    static void CloseFolderHandle(std::intptr_t handle);

private:
    struct Host;
    std::unique_ptr<Host> host_;
};

}  // namespace textsearch
