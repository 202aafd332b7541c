// The folder chain behind OpenFolders on POSIX hosts: the walk's folders
// from its start to the one being listed, each opened relative to its
// parent. Only the newest few folders keep a handle; a deeper tree releases
// the handles above them and takes each back (through "..", checked against
// the folder's identity) when the walk returns there, so the handles in use
// stay few however deep the tree. Listings must be closed in the reverse
// order of their opening, as the walk does.
//
// Each level also knows whether someone other than this user or the
// system's administrator can change what its entries are: the folder or one
// above it on the path is writable by others, or by a group other than the
// user's private one (or an access control list grants more), or owned by
// another user, or the walk came to it through a link, or it lies on a file
// system whose owners and modes are not this kernel's own (FUSE, network
// file systems). What the listing saw of an entry there may be swapped for
// something else before it is opened, so the chain does not tell it on; nor
// does it for a link, whose target may lie anywhere.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "io/folder_identity_posix.h"
#include "io/open_folders.h"
#include "io/folder_trust_posix.h"

namespace textsearch {

class OpenFolders::Chain {
public:
    // The newest `heldLevels` folders (one at least) keep their handles.
    explicit Chain(std::size_t heldLevels);
    ~Chain();
    Chain(const Chain&) = delete;
    Chain& operator=(const Chain&) = delete;

    // Opens the folder `folderText` (ending in the separator) for listing:
    // relative to the newest folder when it names an entry of it, otherwise
    // by its path. Returns the descriptor, or -1 with errno set.
    int OpenFolder(std::u16string_view folderText);

    // What the walk is to know of the folder opened by OpenFolder (see
    // FolderStanding), judged against the newest folder, before its entries
    // are read. `facts` is the folder's status (null when it could not be
    // read).
    FolderStanding Judge(std::u16string_view folderText, int fd, const struct stat* facts);

    // Makes the folder opened by OpenFolder, with its standing as Judge
    // found it, the newest; the chain owns `fd` from here on, unless this
    // fails (out of memory), which changes nothing. Returns the level's
    // number, for Pop.
    std::size_t Push(std::u16string_view folderText, int fd, const struct stat* facts, const FolderStanding& standing);

    // Ends the newest level, closing its handle.
    void Pop(std::size_t level);

    // Tells the newest level which of its entries the walk is at.
    void SetCurrentEntry(std::size_t level, const char* hostName, EntryKind kind, bool isLink);

    // The walk is at the entry of the newest folder that `path` names (see
    // OpenFolders::AtEntry).
    void AtEntry(std::u16string_view path) { atEntry_ = path; }

    // For a `path` that names an entry of the newest folder: that folder's
    // handle, with `kind` set to what the listing knows of the entry (Unknown
    // where others can change the folder, KernelsFile in a folder on the
    // kernel's own file systems) and the returned name to the
    // entry's name in host bytes. Otherwise
    // AT_FDCWD, `kind` Unknown and the whole path in host bytes. The name
    // lives until the next call.
    int HandleFor(std::u16string_view path, const char*& hostName, EntryKind& kind);

private:
    struct Level {
        std::u16string name;  // the entry name in the parent; empty for a start
        bool start = false;   // opened by its path, not relative to a parent
        std::u16string startText;  // a start's own folder text
        std::u16string textBefore;  // a start's: the chain's text before it
        FolderIdentity identity;
        bool ownersKept = false;      // by this kernel, on the folder's file system
        bool othersCanChange = true;  // what its entries are; see above
        bool kernelsOwn = false;      // see FolderStanding
        int fd = -1;                  // -1 while released
        const char* currentName = nullptr;
        EntryKind currentKind = EntryKind::Unknown;
        bool currentIsLink = false;
    };

    // The entry name when `path` is the newest folder's text followed by one
    // name, else empty.
    std::u16string_view EntryNameOf(std::u16string_view path) const;

    void Release(Level& level);
    void TakeBack(std::size_t index);

    const std::size_t heldLevels_;
    FolderTrust trust_;
    std::vector<Level> levels_;
    std::u16string text_;   // the newest folder's text, ending in the separator
    std::string hostName_;  // HandleFor's answer, kept to spare an allocation per file
    std::u16string_view atEntry_;  // the walk's text of the entry it is at; empty once it has moved on
};

// Opens the folder `folderText` (empty for the current one) by its path, for
// listing. Returns the descriptor, or -1 with errno set.
int OpenFolderByPath(std::u16string_view folderText);

// Opens the folder `hostName` of the folder open as `parent` for listing. A
// link there is followed. Returns the descriptor, or -1 with errno set.
int OpenFolderAt(int parent, const char* hostName);

// The folder `hostName` of the folder open as `parent` opened for listing
// when it is still the folder `identity`; -1 with errno set otherwise
// (ENOENT when another folder is there now).
int OpenFolderChecked(int parent, const char* hostName, const FolderIdentity& identity);

// The same, and the start `folderText` by its path, as handles that cannot
// read the folder, through which its entries are opened (see FolderLister::Reopen).
int OpenFolderHandleChecked(int parent, const char* hostName, const FolderIdentity& identity);
int OpenFolderHandleByPathChecked(std::u16string_view folderText, const FolderIdentity& identity);

}  // namespace textsearch
