/*
 * Times each hold of the lock: Taken follows the locking and LetGo precedes the unlocking, so the
 * mutex guards both fields.
 */
#include "search/search_lock.h"

#ifdef TEXTSEARCH_TIME_THE_LOCK
namespace textsearch {

void SearchLock::Taken() { takenAt_ = std::chrono::steady_clock::now(); }

void SearchLock::LetGo() {
    heldNanoseconds_ += static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - takenAt_).count());
}

}  // namespace textsearch
#endif
