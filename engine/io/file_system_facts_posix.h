// What the file system a folder lies on is: whose word its owners and modes
// are, and whether it is the kernel's own, which holds no one's files.
#pragma once

namespace textsearch {

struct FileSystemFacts {
    // True on a file system whose owners and modes this kernel keeps
    // itself: local disk and memory file systems (ext2/3/4, XFS, Btrfs,
    // F2FS, JFS, ReiserFS, NILFS, ZFS, bcachefs, tmpfs, ramfs, and the
    // read-only squashfs). False on FUSE, whose owners and modes a process
    // reports (even one the user runs, such as sshfs, reports those of
    // another machine, where others may change the folder), on network file
    // systems (a server's word, or made up by the client), on stacked ones
    // (overlayfs, eCryptfs: their layers may lie anywhere), on those that
    // make owners up from mount options (FAT, NTFS, exFAT) and on anything
    // unknown.
    bool ownersKept = false;
    // True on the kernel's own file systems, whose entries are made up as
    // they are asked for: the processes (proc), the devices and drivers
    // (sysfs, devtmpfs, devpts), tracing and debugging (tracefs, debugfs),
    // control groups, security modules, firmware variables, and the like.
    // Some of their files take what they give away when read (the kernel's
    // messages, the trace pipes), some never end, and their links lead back
    // into every tree the system has open.
    bool kernelsOwn = false;
};

// The facts of the file system of the folder open as `fd` (a handle that
// cannot read will do), told by its type; nothing known where that cannot
// be had. A memory file system is told from the kernel's file system of
// devices, which reports the same type, by the system's table of mounts.
FileSystemFacts FileSystemOf(int fd);

// Whether a file of the kernel's own file systems named `name` is one a
// search never opens: reading it takes what it gives from its other readers
// (kmsg, the kernel's messages, which the system log reads; trace_pipe and
// trace_pipe_raw, the tracing buffers), or it is as large as the memory or
// the address space of the machine and its reading would not end (kcore,
// pagemap, kpagecount, kpageflags, kpagecgroup), or it is the memory of a
// process (mem).
bool NeverOpenedOnTheKernelsOwn(const char* name);

}  // namespace textsearch
