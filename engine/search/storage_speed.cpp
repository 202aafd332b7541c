#include "search/storage_speed.h"

namespace textsearch {

bool StorageSpeed::Took(std::chrono::nanoseconds elapsed) {
    bool turned = false;
    if (elapsed >= kSlowRequest) {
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

}  // namespace textsearch
