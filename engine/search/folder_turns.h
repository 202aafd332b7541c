// The undecided files of a search's window, by folder, handed to its workers
// in walk order, or one folder after another: a share's server may answer
// the lookups in one folder one at a time (Debian's libfuse does), so on
// slow storage the requests in flight are spread over as many folders as
// the window holds. Files are numbered as the walk issues them. Not safe on
// several threads at once: the search's lock guards it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

namespace textsearch {

class FolderTurns {
public:
    // File `number`, above every number added before; `sameFolder` when it
    // lies in the folder of the file added just before it.
    void Add(std::uint64_t number, bool sameFolder);

    bool Empty() const { return waiting_ == 0; }

    // The next file to decide (not Empty): the first in walk order, or with
    // `spread` the first of the folder whose turn it is.
    std::uint64_t Take(bool spread);

private:
    struct Run {
        std::uint64_t next;  // the first not yet taken
        std::uint64_t end;   // past the last added
    };
    std::deque<Run> runs_;  // in walk order; the newest may still grow
    std::size_t turn_ = 0;
    std::size_t waiting_ = 0;
};

}  // namespace textsearch
