// Whether someone other than this user or the system's administrator can
// change what a folder's entries are: the folder is writable by others, or
// by a group other than the user's private one (or an access control list
// grants more), or owned by another user. What a listing saw of an entry of
// such a folder may be swapped for something else before it is opened.
#pragma once

#include <sys/stat.h>

#include <mutex>
#include <string_view>

#include "io/folder_identity.h"
#include "io/private_group_posix.h"

namespace textsearch {

// What a walk knows of a folder for judging its entries: whether the
// kernel keeps its owners (an owner no other user can make up) and whether
// others can change what its entries are.
struct FolderStanding {
    bool ownersKept = false;
    bool othersCanChange = true;
    // On the kernel's own file systems (see FileSystemFacts): a walk that
    // starts there follows none of its links and opens none of the files
    // that reading would take something from (see KernelsFileTakenByReading).
    bool kernelsOwn = false;
    // False for a kernel's own file system mounted below where the walk
    // started (wherever that is): the walk does not enter it, and it is
    // no failure.
    bool entered = true;
};

class FolderTrust {
public:
    FolderTrust();

    // The standing of the folder open as `fd` with the status `facts` (null
    // when that could not be had, which counts as changeable by others).
    // A start, at `startText`, counts as changeable when any folder on that
    // path is, or when the kernel does not keep its owners.
    FolderStanding JudgeStart(int fd, const struct stat* facts, std::u16string_view startText);
    // A subfolder of `parent` (with `parentIdentity`) keeps its owners, and
    // is the kernel's own, as its parent while on the parent's device, else
    // as the kernel tells for it; it counts as changeable when its parent does, when the
    // walk came to it through a link (which may lie anywhere), or by its
    // own status. Both are safe on any number of threads at once.
    FolderStanding JudgeSubfolder(int fd, const struct stat* facts, const FolderStanding& parent,
                                  const FolderIdentity& parentIdentity, bool throughLink);

    // The folder open as `fd` (for listing, or only as a handle) with the
    // status `facts`, on its own: the folders above it are the caller's.
    // Safe on any number of threads at once.
    bool OthersCanChange(int fd, const struct stat& facts);

    // Every folder the path names on the way, itself included, as written:
    // a link on the way may be pointed elsewhere by whoever can change the
    // folder it stands in, so a path through a link counts as one others
    // can change.
    bool OthersCanChangeAnyFolderOn(std::u16string_view folderText);

private:
    template <typename HasAccessList>
    bool OthersCanChange(const struct stat& folder, HasAccessList hasAccessList);

    const uid_t self_;
    std::mutex groupLookup_;  // the private group is looked up once, on the first thread to ask
    PrivateGroup privateGroup_;
};

}  // namespace textsearch
