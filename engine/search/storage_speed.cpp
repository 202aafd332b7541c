#include "search/storage_speed.h"

namespace textsearch {

bool StorageSpeed::Took(std::chrono::nanoseconds elapsed, std::chrono::steady_clock::time_point at) {
    // Counts that other threads add meanwhile may fall into either spell or
    // round: the decision is a rough one either way.
    const bool slowOne = elapsed >= kSlowRequest;
    if (slowOne) {
        waitsSeen_.fetch_add(1, std::memory_order_relaxed);
        for (std::int64_t shortest = shortestWait_.load(std::memory_order_relaxed);
             elapsed.count() < shortest &&
             !shortestWait_.compare_exchange_weak(shortest, elapsed.count(), std::memory_order_relaxed);) {
        }
    }
    if (!Slow()) {
        // Only slow requests come here: slow once enough of them come close together.
        const std::int64_t now = at.time_since_epoch().count();
        const std::int64_t start = spellStart_.load(std::memory_order_relaxed);
        if (now - start > std::chrono::duration_cast<std::chrono::steady_clock::duration>(kSpell).count()) {
            spellStart_.store(now, std::memory_order_relaxed);
            slowRequests_.store(1, std::memory_order_relaxed);
            return false;
        }
        if (slowRequests_.fetch_add(1, std::memory_order_relaxed) + 1 < kSlowToTurn) return false;
        requests_.store(0, std::memory_order_relaxed);
        slowRequests_.store(0, std::memory_order_relaxed);
        return !slow_.exchange(true, std::memory_order_relaxed);
    }
    // While slow, every request counts: fast again after a round in which
    // hardly any waited.
    if (slowOne) slowRequests_.fetch_add(1, std::memory_order_relaxed);
    if (requests_.fetch_add(1, std::memory_order_relaxed) + 1 >= kRound) {
        requests_.store(0, std::memory_order_relaxed);
        if (slowRequests_.exchange(0, std::memory_order_relaxed) < kSlowToTurn) {
            spellStart_.store(0, std::memory_order_relaxed);
            slow_.store(false, std::memory_order_relaxed);
        }
    }
    return false;
}

std::size_t StorageSpeed::InFlightWanted(std::size_t least, std::size_t most) const {
    constexpr std::int64_t kPerRequest = 8'000;        // ns of the round trip
    constexpr std::int64_t kLongestDiskWait = 400'000;  // ns: a disk's, not a share's
    // The first waits of a cold search may all be long ones.
    if (waitsSeen_.load(std::memory_order_relaxed) < kWaitsToJudge) return least;
    const std::int64_t shortest = shortestWait_.load(std::memory_order_relaxed);
    if (shortest < kLongestDiskWait) return least;
    const auto wanted = static_cast<std::size_t>(shortest / kPerRequest);  // huge while no request waited
    return wanted < least ? least : wanted > most ? most : wanted;
}

}  // namespace textsearch
