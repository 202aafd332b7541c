#include "search/storage_speed.h"

namespace textsearch {

bool StorageSpeed::Took(std::chrono::nanoseconds elapsed) {
    bool turned = false;
    if (elapsed >= kSlowRequest) {
        waitsSeen_.fetch_add(1, std::memory_order_relaxed);
        for (std::int64_t shortest = shortestWait_.load(std::memory_order_relaxed);
             elapsed.count() < shortest &&
             !shortestWait_.compare_exchange_weak(shortest, elapsed.count(), std::memory_order_relaxed);) {
        }
        const std::uint32_t slowOnes = slowRequests_.fetch_add(1, std::memory_order_relaxed) + 1;
        if (slowOnes >= kSlowToTurn && !Slow()) turned = !slow_.exchange(true, std::memory_order_relaxed);
    }
    // At the end of each round: fast again when hardly any waited. Counts
    // that other threads add meanwhile may fall into either round.
    if (requests_.fetch_add(1, std::memory_order_relaxed) + 1 >= kRound) {
        requests_.store(0, std::memory_order_relaxed);
        const std::uint32_t slowOnes = slowRequests_.exchange(0, std::memory_order_relaxed);
        if (slowOnes < kSlowToTurn) slow_.store(false, std::memory_order_relaxed);
    }
    return turned;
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
