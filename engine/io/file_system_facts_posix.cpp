#include "io/file_system_facts_posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace textsearch {

namespace {

// The file systems' own magic numbers, as statfs reports them.
constexpr std::uint32_t kTmpfs = 0x01021994;
constexpr std::uint32_t kRamfs = 0x858458F6;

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
    kTmpfs,
    kRamfs,
    0x73717368,  // squashfs, read-only: owners as its image says, changed by nobody
};

constexpr std::array<std::uint32_t, 24> kTheKernelsOwn = {
    0x9FA0,      // proc
    0x62656572,  // sysfs
    0x1CD1,      // devpts
    0x64626720,  // debugfs
    0x74726163,  // tracefs
    0x73636673,  // securityfs
    0x27E0EB,    // cgroup
    0x63677270,  // cgroup2
    0x6165676C,  // pstore
    0xCAFE4A11,  // bpf
    0x62656570,  // configfs
    0xDE5E81E4,  // efivarfs
    0x65735543,  // fusectl
    0x19800202,  // mqueue
    0x958458F6,  // hugetlbfs
    0x42494E4D,  // binfmt_misc
    0x6E736673,  // nsfs
    0xF97CFF8C,  // selinuxfs
    0x43415D53,  // smackfs
    0x67596969,  // rpc_pipefs
    0x6E667364,  // nfsd
    0xABBA1974,  // xenfs
    0x50495045,  // pipefs
    0x534F434B,  // sockfs
};

template <std::size_t N>
bool Holds(const std::array<std::uint32_t, N>& types, std::uint32_t type) {
    return std::find(types.begin(), types.end(), type) != types.end();
}

// Whether the table of mounts names the file system of `device` devtmpfs.
// Read line by line into a fixed buffer: a mount's line is short.
bool MountedAsDevices(dev_t device) {
    const int table = open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    if (table < 0) return false;
    FILE* lines = fdopen(table, "r");
    if (lines == nullptr) {
        close(table);
        return false;
    }
    bool devices = false;
    char line[4096];
    while (!devices && std::fgets(line, sizeof line, lines) != nullptr) {
        // "ID PARENT MAJOR:MINOR ROOT POINT OPTIONS [FIELDS...] - TYPE SOURCE ..."
        unsigned major = 0;
        unsigned minor = 0;
        if (std::sscanf(line, "%*u %*u %u:%u", &major, &minor) != 2) continue;
        if (makedev(major, minor) != device) continue;
        const char* separator = std::strstr(line, " - ");
        devices = separator != nullptr && std::strncmp(separator + 3, "devtmpfs ", 9) == 0;
    }
    std::fclose(lines);
    return devices;
}

constexpr std::array<const char*, 9> kNeverOpened = {
    "kmsg", "trace_pipe", "trace_pipe_raw", "kcore", "pagemap", "kpagecount", "kpageflags", "kpagecgroup", "mem",
};

}  // namespace

bool NeverOpenedOnTheKernelsOwn(const char* name) {
    return std::any_of(kNeverOpened.begin(), kNeverOpened.end(),
                       [name](const char* never) { return std::strcmp(name, never) == 0; });
}

FileSystemFacts FileSystemOf(int fd) {
    FileSystemFacts facts;
    struct statfs system;
    if (fstatfs(fd, &system) != 0) return facts;
    const auto type = static_cast<std::uint32_t>(system.f_type);
    facts.ownersKept = Holds(kKeptByTheKernel, type);
    facts.kernelsOwn = Holds(kTheKernelsOwn, type);
    if (type == kTmpfs || type == kRamfs) {
        struct stat folder;
        if (fstat(fd, &folder) == 0 && MountedAsDevices(folder.st_dev)) facts = FileSystemFacts{false, true};
    }
    return facts;
}

}  // namespace textsearch
