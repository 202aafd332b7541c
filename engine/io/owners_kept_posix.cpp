#include "io/owners_kept_posix.h"

#include <sys/vfs.h>

#include <algorithm>
#include <array>
#include <cstdint>

namespace textsearch {

namespace {

// The file systems' own magic numbers, as statfs reports them.
constexpr std::array<std::uint32_t, 12> kKeptByTheKernel = {
    0xEF53,      // ext2, ext3, ext4
    0x58465342,  // XFS
    0x9123683E,  // Btrfs
    0xF2F52010,  // F2FS
    0x3153464A,  // JFS
    0x52654973,  // ReiserFS
    0x3434,      // NILFS
    0x2FC12FC1,  // ZFS
    0xCA451A4E,  // bcachefs
    0x01021994,  // tmpfs
    0x858458F6,  // ramfs
    0x73717368,  // squashfs, read-only: owners as its image says, changed by nobody
};

}  // namespace

bool KernelKeepsOwners(int fd) {
    struct statfs facts;
    if (fstatfs(fd, &facts) != 0) return false;
    const auto type = static_cast<std::uint32_t>(facts.f_type);
    return std::find(kKeptByTheKernel.begin(), kKeptByTheKernel.end(), type) != kKeptByTheKernel.end();
}

}  // namespace textsearch
