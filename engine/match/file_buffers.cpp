#include "match/file_buffers.h"

namespace textsearch {

BufferPool::BufferPool(std::size_t most) : most_(most > 0 ? most : 1) {
    made_.reserve(most_);
    free_.reserve(most_);
}

FileBuffers* BufferPool::TryTake() {
    if (!free_.empty()) {
        FileBuffers* buffers = free_.back();
        free_.pop_back();
        return buffers;
    }
    if (made_.size() >= most_) return nullptr;
    made_.push_back(std::make_unique<FileBuffers>());  // within the room reserved
    return made_.back().get();
}

BufferPool::Loan::Loan(BufferPool& pool, DiskWaits* waits) : pool_(pool) {
    {
        const std::lock_guard lock(pool.mutex_);
        buffers_ = pool.TryTake();
    }
    if (buffers_ != nullptr) return;
    // The pool's lock is not held while the search is told of the wait.
    const DiskWait wait(waits);
    std::unique_lock lock(pool.mutex_);
    pool.returned_.wait(lock, [&] { return (buffers_ = pool.TryTake()) != nullptr; });
}

BufferPool::Loan::~Loan() {
    {
        const std::lock_guard lock(pool_.mutex_);
        pool_.free_.push_back(buffers_);  // within the room reserved
    }
    pool_.returned_.notify_one();
}

}  // namespace textsearch
