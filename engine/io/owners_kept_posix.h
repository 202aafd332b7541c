// Whose word the owner and mode of a folder are.
#pragma once

namespace textsearch {

// True when the folder open as `fd` lies on a file system whose owners and
// modes this kernel keeps itself: local disk and memory file systems
// (ext2/3/4, XFS, Btrfs, F2FS, JFS, ReiserFS, NILFS, ZFS, bcachefs, tmpfs,
// ramfs, and the read-only squashfs), told by the file system's type. False
// on FUSE, whose owners and modes a process reports (even one the user
// runs, such as sshfs, reports those of another machine, where others may
// change the folder), on network file systems (a server's word, or made up
// by the client), on stacked ones (overlayfs, eCryptfs: their layers may lie
// anywhere), on those that make owners up from mount options (FAT, NTFS,
// exFAT) and on anything unknown.
bool KernelKeepsOwners(int fd);

}  // namespace textsearch
