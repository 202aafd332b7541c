// Whether the storage a search reads is slow, told by how long its opens and
// reads take: a round trip to a server or a wait for a disk takes far longer
// than anything the page cache serves. Each thread judges its own latest
// requests a round at a time, so that a fast request touches nothing the
// threads share, and a round decides only when most of it waited: a thread
// the scheduler puts aside in the middle of a request now and then (a busy
// machine, more threads than cores) makes no share of a warm disk, and a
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
    // A request that takes this long waited for something; a read, this
    // long and a nanosecond a byte it moved beside: copying from the page
    // cache slows to about a gigabyte a second when every core's thread
    // copies at once, and a warm disk's large reads are no round trips.
    static constexpr std::chrono::microseconds kSlowRequest{250};
    static constexpr std::chrono::nanoseconds kCopyPerByte{1};
    // A thread's requests are judged this many at a time: the storage is
    // slow after a round of which at least half waited, and fast again
    // after one of which fewer than a quarter did.
    static constexpr std::uint32_t kRound = 16;
    static constexpr std::uint32_t kWaitsToJudge = 64;

    bool Slow() const { return slow_.load(std::memory_order_relaxed); }

    // The latest requests of one worker, which keeps this object as its
    // own. The threads that help it with a large file read that file at
    // once, so it may be told of requests on several threads at a time;
    // the counts are then rough, as the decision may be.
    class Requests {
    public:
        explicit Requests(StorageSpeed& speed) : speed_(speed) {}
        // One request took `elapsed` and moved `bytes` (a read's; an open
        // moves none); true when the storage turned slow with it.
        bool Took(std::chrono::nanoseconds elapsed, std::size_t bytes = 0);

    private:
        StorageSpeed& speed_;
        std::atomic<std::uint32_t> requests_{0};  // of the round
        std::atomic<std::uint32_t> waited_{0};
    };

    // How many requests may be in flight at once to cover the storage's
    // round trip, between `least` and `most`: `least` while the shortest
    // wait seen (the round trip without the queue that many requests in
    // flight make) is a disk's, under 0.4 ms, where more requests only queue
    // at the disk and cost the processor; beyond, one for each 8 us of it:
    // 62 for a share with a round trip of 0.5 ms, 250 for one of 2 ms.
    // Judged once kWaitsToJudge requests have waited: until then, `least`.
    std::size_t InFlightWanted(std::size_t least, std::size_t most) const;

private:
    void Waited(std::chrono::nanoseconds elapsed);
    // A round of one thread is over; true when the storage turned slow.
    bool Judge(std::uint32_t waited);

    std::atomic<std::uint32_t> waitsSeen_{0};
    std::atomic<std::int64_t> shortestWait_{std::numeric_limits<std::int64_t>::max()};
    std::atomic<bool> slow_{false};
};

}  // namespace textsearch
