// What tells one folder from another, and whether the entries of a folder
// read at one moment are still those a listing made now would read.
#pragma once

#include <chrono>
#include <cstdint>

namespace textsearch {

// Identity of a folder: the device and inode, or on Windows the volume's
// serial number and the 128-bit file id. `known` is false where the host
// cannot say.
struct FolderIdentity {
    bool known = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t inodeHigh = 0;  // the upper half of a 128-bit file id
    bool operator==(const FolderIdentity&) const = default;
};

// A folder's identity and the two times that every change of its entries
// sets: adding, removing or renaming an entry sets the folder's
// modification time and its status change time (on Windows its last write
// time and change time), and nothing can set either back without setting
// the change time anew. Times are in the host's own units.
struct FolderState {
    FolderIdentity identity;
    std::int64_t changed = 0;
    std::int64_t modified = 0;
    // Taken just before the folder's entries were read: both times were
    // then older than the moment the reading began by more than the file
    // system's timestamp resolution (see SettledAt). A change made during
    // the reading, or right after it, could otherwise fall within the same
    // tick of the file system's clock and leave both times as they were.
    bool settled = false;
    // Whether the folder's times are this machine's own word: its kernel
    // keeps them, by its own clock, on a local disk or in memory. Where a
    // share's client serves them from what it keeps (sshfs keeps them 20 s,
    // NFS up to a minute, while a listing made now is fresh) or a server
    // stamps them by a clock of its own, and on anything unknown, the times
    // cannot tell whether the entries changed. Set by whoever takes the
    // state where it knows; one folder's states all lie on its one file
    // system, so either of two saying so is enough.
    bool timesKept = false;
    // When the state was taken, by the steady clock (SteadyNanoseconds).
    std::int64_t seenAt = 0;
};

inline std::int64_t SteadyNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// How long entries read of a folder whose times cannot tell stay current:
// the kernel's own default keeping of what a FUSE file system says of a
// name, so that what is taken is no staler than a lookup made now may be.
inline constexpr std::int64_t kFreshForNanoseconds = 1'000'000'000;

// Whether a folder whose times are `changed` and `modified` counts as settled
// when its reading begins at `readingBegins`, all in units of which
// `unitsPerSecond` make a second, by the host's real-time clock. Times with
// a fraction of a second come from a clock kept to a kernel tick or finer
// (and a file system's resolution of 10 ms at worst): 50 ms of slack cover
// both. Times in whole seconds may come from a file system that keeps one
// or two seconds (FAT, ext3's small inodes, HFS+, many servers): 3 s.
inline bool SettledAt(std::int64_t changed, std::int64_t modified, std::int64_t readingBegins,
                      std::int64_t unitsPerSecond) {
    const bool wholeSeconds = changed % unitsPerSecond == 0 || modified % unitsPerSecond == 0;
    const std::int64_t slack = wholeSeconds ? 3 * unitsPerSecond : unitsPerSecond / 20;
    return changed < readingBegins - slack && modified < readingBegins - slack;
}

// True when entries read of the folder in state `read` may stand for what a
// listing of the folder in state `now` would read: the very folder, both
// times unchanged, and then, where the times are the kernel's own, `read`
// settled (the entries are certain to be those of now); where they cannot
// tell, `read` no older than kFreshForNanoseconds at `now`. Anything else is
// listed anew.
inline bool StillCurrent(const FolderState& read, const FolderState& now) {
    if (!read.identity.known || read.identity != now.identity || read.changed != now.changed ||
        read.modified != now.modified)
        return false;
    if (read.timesKept || now.timesKept) return read.settled;
    return now.seenAt - read.seenAt <= kFreshForNanoseconds;
}

}  // namespace textsearch
