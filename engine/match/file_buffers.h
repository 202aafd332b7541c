// The buffers a file is read and decoded into, lent out for one file at a
// time by a pool that the matchers of a search share, so that a matcher
// between files (a worker standing by) holds none, and the memory of a
// search with many requests in flight stays bounded: at most `most` are out
// at once, and a thread that needs one while all are out waits for one to
// come back, its wait told as a wait for the storage (the reads of other
// threads hold them).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "io/disk_waits.h"

namespace textsearch {

struct FileBuffers {
    std::vector<unsigned char> bytes;  // read from the file, a piece at a time
    std::u16string decoded;            // a piece decoded
};

class BufferPool {
public:
    explicit BufferPool(std::size_t most);
    BufferPool(const BufferPool&) = delete;
    BufferPool& operator=(const BufferPool&) = delete;

    // One set of buffers, until the object goes.
    class Loan {
    public:
        Loan(BufferPool& pool, DiskWaits* waits);
        ~Loan();
        Loan(const Loan&) = delete;
        Loan& operator=(const Loan&) = delete;
        FileBuffers& buffers() { return *buffers_; }

    private:
        BufferPool& pool_;
        FileBuffers* buffers_;
    };

private:
    // The lock held: a set of buffers, or null when `most_` are out.
    FileBuffers* TryTake();

    const std::size_t most_;
    std::mutex mutex_;
    std::condition_variable returned_;
    std::vector<std::unique_ptr<FileBuffers>> made_;
    std::vector<FileBuffers*> free_;
};

}  // namespace textsearch
