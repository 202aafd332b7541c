#include "search/search_lock.h"

#ifdef TEXTSEARCH_TIME_THE_LOCK
#include <chrono>

namespace textsearch {

namespace {

std::int64_t Now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

void SearchLock::Taken() { takenAt_ = Now(); }

void SearchLock::LetGo() { heldNanoseconds_ += static_cast<std::uint64_t>(Now() - takenAt_); }

}  // namespace textsearch
#endif
