/*
 * Makes a folder's identity of its device and inode, with `known` left false when fstat fails.
 */
#include "io/folder_identity_posix.h"

namespace textsearch {

FolderIdentity IdentityOf(const struct stat& folder) {
    return FolderIdentity{true, static_cast<std::uint64_t>(folder.st_dev), static_cast<std::uint64_t>(folder.st_ino)};
}

FolderIdentity IdentityOf(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0) return {};
    return IdentityOf(st);
}

}  // namespace textsearch
