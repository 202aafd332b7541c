/*
 * Judges whether another user could swap what a folder's entries are. A walk's start is judged by
 * every folder along its absolute path, a subfolder by its own status and its parent's standing,
 * so once one level counts as changeable, those judged below it do too. A missing status, a failed
 * lstat or an unreadable access list counts as changeable. Threads may share one object because
 * the private group is looked up under a lock.
 */
#include "io/folder_trust_posix.h"

#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "io/file_reading.h"
#include "io/folder_identity_posix.h"
#include "io/handle_link_posix.h"
#include "io/file_system_facts_posix.h"
#include "textsearch/host_path.h"

namespace textsearch {

namespace {

constexpr const char* kAccessList = "system.posix_acl_access";

// Whether an access control list beyond the mode's own bits is there; one
// that cannot be told of counts as there.
bool HasAccessList(ssize_t asked) { return asked >= 0 || (errno != ENODATA && errno != ENOTSUP); }

}  // namespace

// The effective user, since that is the one whose rights the kernel checks when files are opened.
FolderTrust::FolderTrust() : self_(geteuid()) {}

FolderStanding FolderTrust::JudgeStart(int fd, const struct stat* facts, std::u16string_view startText) {
    FolderStanding standing;
    const FileSystemFacts system = FileSystemOf(fd);
    standing.ownersKept = system.ownersKept;
    standing.kernelsOwn = system.kernelsOwn;
    // The walk along the path comes last because it costs an lstat per folder and is skipped once
    // either test before it decides.
    standing.othersCanChange = !standing.ownersKept || facts == nullptr || OthersCanChangeAnyFolderOn(startText);
    return standing;
}

FolderStanding FolderTrust::JudgeSubfolder(int fd, const struct stat* facts, const FolderStanding& parent,
                                           const FolderIdentity& parentIdentity, bool throughLink) {
    FolderStanding standing;
    // A mount point changes the file system; below it, the parent's holds.
    if (facts != nullptr && parentIdentity.known && parentIdentity.device == IdentityOf(*facts).device) {
        standing.ownersKept = parent.ownersKept;
        standing.kernelsOwn = parent.kernelsOwn;
    } else {
        const FileSystemFacts system = FileSystemOf(fd);
        standing.ownersKept = system.ownersKept;
        standing.kernelsOwn = system.kernelsOwn;
        // Set only where the device changes or cannot be compared. A start on such a file system
        // goes through JudgeStart, which leaves `entered` true, and its subfolders on the same
        // device keep the default.
        standing.entered = !system.kernelsOwn;
    }
    // The null test has to stay ahead of OthersCanChange, which dereferences `facts`.
    standing.othersCanChange = parent.othersCanChange || throughLink || facts == nullptr || !standing.ownersKept ||
                               OthersCanChange(fd, *facts);
    return standing;
}

template <typename HasAccessList>
bool FolderTrust::OthersCanChange(const struct stat& folder, HasAccessList hasAccessList) {
    if (folder.st_uid != self_ && folder.st_uid != 0) return true;
    if ((folder.st_mode & S_IWOTH) != 0) return true;
    // With an access list this bit is the mask's: when it is clear, no named user or group can
    // write either, so the list need not be read.
    if ((folder.st_mode & S_IWGRP) == 0) return false;
    bool privateGroup;
    {
        const std::lock_guard lock(groupLookup_);
        privateGroup = privateGroup_.Is(folder.st_gid);
    }
    // With an access list the group's bits are its mask, which may let
    // named users and groups write.
    return !privateGroup || hasAccessList();
}

bool FolderTrust::OthersCanChange(int fd, const struct stat& facts) {
    return OthersCanChange(facts, [fd] {
        // A size of 0 asks only how long the list is; its presence is all that matters.
        ssize_t asked = fgetxattr(fd, kAccessList, nullptr, 0);
        if (asked < 0 && errno == EBADF) {
            // A handle that cannot read (O_PATH) answers through its link.
            asked = getxattr(HandleLink(fd).c_str(), kAccessList, nullptr, 0);
        }
        return HasAccessList(asked);
    });
}

bool FolderTrust::OthersCanChangeAnyFolderOn(std::u16string_view folderText) {
    std::string path = HostBytesFromText(AbsolutePathText(std::u16string(folderText)));
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const auto othersCanChange = [this](const std::string& folder) {
        struct stat st;
        // lstat looks at the link itself, where stat would report the target and hide that the
        // path goes through one.
        if (lstat(folder.c_str(), &st) != 0 || S_ISLNK(st.st_mode)) return true;
        return OthersCanChange(st, [&folder] { return HasAccessList(lgetxattr(folder.c_str(), kAccessList, nullptr, 0)); });
    };
    if (path.starts_with('/') && othersCanChange("/")) return true;
    // "/srv/data/src" is checked as "/" above, then "/srv", "/srv/data" and the whole path. The
    // search starts at 1 because a cut at the leading slash would give an empty name, whose lstat
    // fails and would count as changeable.
    for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        if (othersCanChange(end == std::string::npos ? path : path.substr(0, end))) return true;
        if (end == std::string::npos) return false;
    }
}

}  // namespace textsearch
