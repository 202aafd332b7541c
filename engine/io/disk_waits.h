// Told when an open or a read of a file is about to wait for the storage,
// and when that wait is over, and how long the others took. A search on
// several threads lets another of its threads use the core meanwhile, so
// that the requests in flight follow the storage and not the number of
// cores: a local disk that says beforehand which reads will wait, or a
// share whose every request is a round trip, found out by timing them.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>

namespace textsearch {

class DiskWaits {
public:
    virtual ~DiskWaits() = default;

    // Called on the requesting thread; every WaitBegins is followed by one
    // WaitEnds on the same thread.
    virtual void WaitBegins() = 0;
    virtual void WaitEnds() = 0;

    // True while the storage is found slow: an open or a read that cannot
    // tell beforehand whether it will wait is then taken as a wait.
    virtual bool StorageIsSlow() const = 0;

    // One open or read that could wait took `elapsed`, whether it was taken
    // as a wait or not; a read moved `bytes` (an open none). Called on the
    // requesting thread, after WaitEnds.
    virtual void Took(std::chrono::nanoseconds elapsed, std::size_t bytes) = 0;

    // Whether a read on the file system of `device` may first ask what the
    // page cache holds: true until such a question was refused there as not
    // supported (a file system that cannot tell, such as tmpfs), after which
    // that file system's reads are not asked again. Either may be called
    // from any thread, as the helpers of a large file read it too.
    bool CacheCanTell(std::uint64_t device) const {
        return cannotTellPlusOne_.load(std::memory_order_relaxed) != device + 1;
    }
    void CacheCannotTell(std::uint64_t device) { cannotTellPlusOne_.store(device + 1, std::memory_order_relaxed); }

private:
    std::atomic<std::uint64_t> cannotTellPlusOne_{0};  // that device + 1; 0: none found
};

// Tells `waits` (when not null) of a wait for the disk while it lasts.
class DiskWait {
public:
    explicit DiskWait(DiskWaits* waits) : waits_(waits) {
        if (waits_ != nullptr) waits_->WaitBegins();
    }
    ~DiskWait() {
        if (waits_ != nullptr) waits_->WaitEnds();
    }
    DiskWait(const DiskWait&) = delete;
    DiskWait& operator=(const DiskWait&) = delete;

private:
    DiskWaits* waits_;
};

// One open or read that may wait, from its start to its end: taken as a
// wait when the storage is slow or `knownToWait`, and timed either way.
class StorageRequest {
public:
    explicit StorageRequest(DiskWaits* waits, bool knownToWait = false)
        : waits_(waits), waiting_(waits != nullptr && (knownToWait || waits->StorageIsSlow())) {
        if (waits_ == nullptr) return;
        if (waiting_) waits_->WaitBegins();
        start_ = std::chrono::steady_clock::now();
    }
    ~StorageRequest() {
        if (waits_ == nullptr) return;
        const auto elapsed = std::chrono::steady_clock::now() - start_;
        if (waiting_) waits_->WaitEnds();
        waits_->Took(elapsed, bytes_);
    }
    StorageRequest(const StorageRequest&) = delete;
    StorageRequest& operator=(const StorageRequest&) = delete;

    // A read moved `bytes`.
    void Moved(std::size_t bytes) { bytes_ = bytes; }

private:
    DiskWaits* waits_;
    bool waiting_;
    std::size_t bytes_ = 0;
    std::chrono::steady_clock::time_point start_;
};

}  // namespace textsearch
