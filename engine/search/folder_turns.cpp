/*
 * Holds the waiting numbers as runs of consecutive files of one folder, taken front to back or one
 * from each run in turn.
 */
#include "search/folder_turns.h"

namespace textsearch {

void FolderTurns::Add(std::uint64_t number, bool sameFolder) {
    // Files 5, 6 and 7 of one folder make the run {5, 8}; a gap in the numbers starts another.
    if (sameFolder && !runs_.empty() && runs_.back().end == number) {
        runs_.back().end = number + 1;
    } else {
        runs_.push_back(Run{number, number + 1});
    }
    ++waiting_;
}

std::uint64_t FolderTurns::Take(bool spread) {
    if (!spread) turn_ = 0;
    for (;;) {
        if (turn_ >= runs_.size()) turn_ = 0;
        Run& run = runs_[turn_];
        if (run.next < run.end) {
            --waiting_;
            const std::uint64_t number = run.next++;
            if (spread) ++turn_;
            return number;
        }
        // Taken whole: gone, unless the walk may still add to it.
        if (turn_ + 1 < runs_.size()) {
            // The next run slides into this place, so `turn_` stays.
            runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(turn_));
        } else {
            turn_ = 0;
        }
    }
}

}  // namespace textsearch
