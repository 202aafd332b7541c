// The threads of a search that sleep until there is work for them, each on
// a wake-up of its own: waking one touches nothing the others sleep on (a
// condition variable that all share makes the waking thread wait in the
// library's own bookkeeping while others come and go). A thread is woken
// by whoever takes it out of the parked ones, exactly once for each time it
// parked. Every call but Wake is made with the search's lock held.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "search/search_lock.h"

namespace textsearch {

class ParkedThreads {
public:
    // One thread's place to sleep.
    class Seat {
    public:
        bool Parked() const { return parked_; }

    private:
        friend class ParkedThreads;
        std::mutex mutex_;  // of the wake-up alone
        std::condition_variable woken_;
        bool wake_ = false;
        bool parked_ = false;
    };

    // Room for `most` seats, so that parking takes no memory.
    explicit ParkedThreads(std::size_t most) { parked_.reserve(most); }

    std::size_t Count() const { return parked_.size(); }

    // How many times a thread slept, in all.
    std::uint64_t Sleeps() const { return sleeps_; }

    // Parks `seat`, sleeps with the lock let go until it is woken, and
    // takes the lock again. `among` false: parked apart, woken only by
    // name (TakeOut of that very seat), as the search's own thread is.
    void Park(Seat& seat, std::unique_lock<SearchLock>& lock, bool among = true);

    // Takes out the seat parked last (its thread's caches are the warmest),
    // to be woken once the lock is let go; null when none is parked.
    Seat* TakeOut();

    // Takes out `seat` when it is parked; false otherwise.
    bool TakeOut(Seat& seat);

    // Wakes a seat taken out; without the lock, so that the thread woken
    // does not at once wait for it.
    static void Wake(Seat& seat);

private:
    std::vector<Seat*> parked_;
    std::uint64_t sleeps_ = 0;
};

}  // namespace textsearch
