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

}  // namespace textsearch
