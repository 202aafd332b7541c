// Told when a read of a file is about to wait for the disk, and when that
// wait is over. A search on several threads lets another of its threads use
// the core meanwhile, so that the reads in flight follow the disk and not
// the number of cores.
#pragma once

namespace textsearch {

class DiskWaits {
public:
    virtual ~DiskWaits() = default;

    // Called on the reading thread; every WaitBegins is followed by one
    // WaitEnds on the same thread.
    virtual void WaitBegins() = 0;
    virtual void WaitEnds() = 0;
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

}  // namespace textsearch
