#include "search/storage_speed.h"

namespace textsearch {

bool StorageSpeed::Requests::Took(std::chrono::nanoseconds elapsed, std::size_t bytes) {
    if (elapsed >= kSlowRequest + kCopyPerByte * static_cast<std::int64_t>(bytes)) {
        waited_.fetch_add(1, std::memory_order_relaxed);
        speed_.Waited(elapsed);
    }
    if (requests_.fetch_add(1, std::memory_order_relaxed) + 1 < kRound) return false;
    requests_.store(0, std::memory_order_relaxed);
    return speed_.Judge(waited_.exchange(0, std::memory_order_relaxed));
}

void StorageSpeed::Waited(std::chrono::nanoseconds elapsed) {
    waitsSeen_.fetch_add(1, std::memory_order_relaxed);
    for (std::int64_t shortest = shortestWait_.load(std::memory_order_relaxed);
         elapsed.count() < shortest &&
         !shortestWait_.compare_exchange_weak(shortest, elapsed.count(), std::memory_order_relaxed);) {
    }
}

bool StorageSpeed::Judge(std::uint32_t waited) {
    // Rounds of other threads may decide otherwise meanwhile: the latest
    // decides, which on any one storage they agree on.
    if (2 * waited >= kRound) return !Slow() && !slow_.exchange(true, std::memory_order_relaxed);
    if (4 * waited < kRound && Slow()) slow_.store(false, std::memory_order_relaxed);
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
