#include "search/worker_pool.h"

#include "search/memory_room.h"

namespace textsearch {

WorkerPool::WorkerPool(std::size_t most, std::size_t headroomBytes) : most_(most), headroomBytes_(headroomBytes) {
    threads_.reserve(most);
}

bool WorkerPool::MayStart() {
    if (refused_ || threads_.size() >= most_) return false;
    // Under a limit of address space, each thread's stack takes its share:
    // a worker starts only while room for the search's own buffers stays
    // beside it.
    if (!MemoryRoomLeft(headroomBytes_)) refused_ = true;
    return !refused_;
}

void WorkerPool::JoinAll(SearchLock& lock) {
    for (std::size_t i = 0;; ++i) {
        std::thread* worker;
        {
            const std::lock_guard held(lock);
            if (i >= threads_.size()) return;
            worker = &threads_[i];
        }
        worker->join();
    }
}

}  // namespace textsearch
