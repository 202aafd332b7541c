// The worker threads of a search on several threads. They are started one
// at a time, with the search's lock held, up to a most: a thread the system
// refuses, or one whose stack would leave too little memory for the
// search's own buffers, means one worker fewer, and no more are tried; a
// search goes on with the threads it has. Starting never moves a started
// thread, so a worker may start another while the rest run.
#pragma once

#include <cstddef>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "search/search_lock.h"

namespace textsearch {

class WorkerPool {
public:
    // Room for `most` workers; `headroomBytes`: the memory that must stay
    // free beside a new one.
    WorkerPool(std::size_t most, std::size_t headroomBytes);

    // With the lock held: the workers started.
    std::size_t Started() const { return threads_.size(); }

    // With the lock held: whether one more may start, as far as the most,
    // the memory left and an earlier refusal tell.
    bool MayStart();

    // With the lock held, after MayStart: runs `body` on a new thread; false
    // when the system refuses it, and then no more start.
    template <class Body>
    bool Start(Body body) {
        try {
            threads_.emplace_back(std::move(body));  // within the room reserved
            return true;
        } catch (const std::system_error&) {
            // The system starts no more threads.
        } catch (const std::bad_alloc&) {
            // Nor has it room for more.
        }
        refused_ = true;
        return false;
    }
    // No more start: the caller found no room for what a worker needs.
    void Refuse() { refused_ = true; }

    // Waits for every worker to end, the ones they start meanwhile too;
    // `lock` is taken only to look how many there are. The workers must be
    // told to end first.
    void JoinAll(SearchLock& lock);

private:
    const std::size_t most_;
    const std::size_t headroomBytes_;
    std::vector<std::thread> threads_;
    bool refused_ = false;
};

}  // namespace textsearch
