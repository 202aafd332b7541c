// Threads that lend themselves to a task while they have nothing else to do.
// A large file's blocks are searched by the idle workers of the search it
// belongs to, not by threads of the file's own: a search never runs more
// threads than it was given, however many large files its workers meet.
#pragma once

#include <functional>

namespace textsearch {

class SharedWork {
public:
    virtual ~SharedWork() = default;

    // Runs `task` on the calling thread, and on each thread that comes to
    // help while it runs; returns once every one of them has returned from
    // it. `task` must be safe on several threads at once, and each call must
    // return as soon as nothing is left for it to take.
    virtual void Share(const std::function<void()>& task) = 0;
};

}  // namespace textsearch
