/*
 * Parking and waking meet in two steps: TakeOut removes a seat under the search's lock, then Wake
 * raises its flag under the seat's own mutex.
 */
#include "search/parked_threads.h"

#include <algorithm>

namespace textsearch {

void ParkedThreads::Park(Seat& seat, std::unique_lock<SearchLock>& lock, bool among) {
    seat.parked_ = true;
    if (among) parked_.push_back(&seat);  // within the room reserved
    ++sleeps_;
    lock.unlock();
    {
        std::unique_lock own(seat.mutex_);
        // The flag keeps a Wake that arrives between the unlock above and this wait, and sends a
        // spurious wake-up back to sleep.
        seat.woken_.wait(own, [&seat] { return seat.wake_; });
        seat.wake_ = false;
    }
    lock.lock();
}

void ParkedThreads::Wake(Seat& seat) {
    {
        const std::lock_guard own(seat.mutex_);
        seat.wake_ = true;
    }
    seat.woken_.notify_one();
}

ParkedThreads::Seat* ParkedThreads::TakeOut() {
    if (parked_.empty()) return nullptr;
    Seat* seat = parked_.back();
    parked_.pop_back();
    seat->parked_ = false;
    return seat;
}

bool ParkedThreads::TakeOut(Seat& seat) {
    if (!seat.parked_) return false;
    const auto at = std::find(parked_.begin(), parked_.end(), &seat);
    // A seat parked apart is not in the list, yet it counts as taken out.
    if (at != parked_.end()) parked_.erase(at);
    seat.parked_ = false;
    return true;
}

}  // namespace textsearch
