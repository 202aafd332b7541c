// The lock of a search's shared state: its walk tree, its threads standing
// by, its counts. Whatever a thread does while holding it, no other thread
// can do meanwhile: the part of the search that does not grow faster with
// more cores. A build made with TEXTSEARCH_TIME_THE_LOCK adds up how long
// the lock was held, for the benchmarks; any other build times nothing.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>

namespace textsearch {

class SearchLock {
public:
    void lock() {
        mutex_.lock();
        Taken();
    }
    bool try_lock() {
        if (!mutex_.try_lock()) return false;
        Taken();
        return true;
    }
    void unlock() {
        LetGo();
        mutex_.unlock();
    }

    // How long the lock was held in all, in nanoseconds, read with the lock
    // held; 0 in a build that does not time it.
    std::uint64_t HeldNanoseconds() const { return heldNanoseconds_; }

private:
#ifdef TEXTSEARCH_TIME_THE_LOCK
    void Taken();
    void LetGo();
    std::chrono::steady_clock::time_point takenAt_;
#else
    void Taken() {}
    void LetGo() {}
#endif
    std::mutex mutex_;
    std::uint64_t heldNanoseconds_ = 0;
};

}  // namespace textsearch
