/*
 * Takes a folder's identity and times from its status, in nanoseconds, for StillCurrent to compare
 * later. StateOf uses a status the caller already has and leaves `settled` false;
 * StateBeforeListing reads its own and has to run before the first entry is read. Neither sets
 * `timesKept`.
 */
#include "io/folder_state_posix.h"

#include <time.h>

namespace textsearch {

namespace {

constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;

std::int64_t Nanoseconds(const timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * kNanosecondsPerSecond + time.tv_nsec;
}

FolderState StateSeenAt(const struct stat& folder, std::int64_t seenAt) {
    FolderState state;
    state.identity = IdentityOf(folder);
    state.changed = Nanoseconds(folder.st_ctim);
    state.modified = Nanoseconds(folder.st_mtim);
    state.seenAt = seenAt;
    return state;
}

}  // namespace

FolderIdentity IdentityOf(const struct stat& folder) {
    return FolderIdentity{true, static_cast<std::uint64_t>(folder.st_dev), static_cast<std::uint64_t>(folder.st_ino)};
}

FolderIdentity IdentityOf(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0) return {};
    return IdentityOf(st);
}

FolderState StateOf(const struct stat& folder) { return StateSeenAt(folder, SteadyNanoseconds()); }

FolderState StateBeforeListing(int fd) {
    // The clocks first: whatever changes after this moment gets a later time.
    const std::int64_t seenAt = SteadyNanoseconds();
    timespec now;
    if (clock_gettime(CLOCK_REALTIME, &now) != 0) return {};
    struct stat st;
    if (fstat(fd, &st) != 0) return {};
    FolderState state = StateSeenAt(st, seenAt);
    // With fractional times the slack is 50 ms: for a reading begun at 11.00 s, a change at 10.90
    // s is settled and one at 10.98 s is not.
    state.settled = SettledAt(state.changed, state.modified, Nanoseconds(now), kNanosecondsPerSecond);
    return state;
}

}  // namespace textsearch
