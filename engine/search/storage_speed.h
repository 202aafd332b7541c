// Whether the storage a search reads is slow, told by how long its opens and
// reads take: a round trip to a server or a wait for a disk takes far longer
// than anything the page cache serves. Decided over the latest requests, so
// that a thread the scheduler puts aside now and then does not count, and a
// search that leaves a share for a warm local disk is fast again. Safe on
// any number of threads at once.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace textsearch {

class StorageSpeed {
public:
    // A request that takes this long waited for something.
    static constexpr std::chrono::microseconds kSlowRequest{250};
    // The storage turns slow once this many requests were slow within
    // kSpell, and fast again when fewer than this many of a round of
    // kRound requests were.
    static constexpr std::uint32_t kSlowToTurn = 4;
    static constexpr std::chrono::milliseconds kSpell{100};
    static constexpr std::uint32_t kRound = 64;
    static constexpr std::uint32_t kWaitsToJudge = 64;

    bool Slow() const { return slow_.load(std::memory_order_relaxed); }

    // One request took `elapsed`; true when the storage turned slow with it.
    // A fast request on fast storage, the common case, touches nothing
    // that the search's threads share.
    bool Took(std::chrono::nanoseconds elapsed) {
        if (elapsed < kSlowRequest && !Slow()) return false;
        return Took(elapsed, std::chrono::steady_clock::now());
    }
    // The same, for a request that ended `at`.
    bool Took(std::chrono::nanoseconds elapsed, std::chrono::steady_clock::time_point at);

    // How many requests may be in flight at once to cover the storage's
    // round trip, between `least` and `most`: `least` while the shortest
    // wait seen (the round trip without the queue that many requests in
    // flight make) is a disk's, under 0.4 ms, where more requests only queue
    // at the disk and cost the processor; beyond, one for each 8 us of it:
    // 62 for a share with a round trip of 0.5 ms, 250 for one of 2 ms.
    // Judged once kWaitsToJudge requests have waited: until then, `least`.
    std::size_t InFlightWanted(std::size_t least, std::size_t most) const;

private:
    std::atomic<std::uint32_t> waitsSeen_{0};
    std::atomic<std::int64_t> shortestWait_{std::numeric_limits<std::int64_t>::max()};
    std::atomic<std::uint32_t> requests_{0};  // of the round, while slow
    std::atomic<std::int64_t> spellStart_{0};  // of the first slow request of the spell, while fast
    std::atomic<std::uint32_t> slowRequests_{0};
    std::atomic<bool> slow_{false};
};

}  // namespace textsearch
