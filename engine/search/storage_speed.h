// Whether the storage a search reads is slow, told by how long its opens and
// reads take: a round trip to a server or a wait for a disk takes far longer
// than anything the page cache serves. Decided over the latest requests, so
// that a thread the scheduler puts aside now and then does not count, and a
// search that leaves a share for a warm local disk is fast again. Safe on
// any number of threads at once.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace textsearch {

class StorageSpeed {
public:
    // A request that takes this long waited for something.
    static constexpr std::chrono::microseconds kSlowRequest{250};
    // The storage turns slow once this many of the latest requests were
    // slow, and fast again when no more than this many of a round were.
    static constexpr std::uint32_t kSlowToTurn = 4;
    static constexpr std::uint32_t kRound = 64;

    bool Slow() const { return slow_.load(std::memory_order_relaxed); }

    // One request took `elapsed`; true when the storage turned slow with it.
    bool Took(std::chrono::nanoseconds elapsed);

private:
    std::atomic<std::uint32_t> requests_{0};
    std::atomic<std::uint32_t> slowRequests_{0};
    std::atomic<bool> slow_{false};
};

}  // namespace textsearch
