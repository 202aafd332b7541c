#include "listing_readers.h"

namespace textsearch::testing {

ListingReaders::ListingReaders(int threads, std::size_t mostListings, std::size_t mostBytes)
    : ahead([this](std::size_t) { Wake(); }, mostListings, mostBytes) {
    ahead.Begin();
    for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { Serve(); });
}

ListingReaders::~ListingReaders() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

long ListingReaders::Read() {
    const std::lock_guard lock(mutex_);
    return read_;
}

void ListingReaders::Wake() {
    // Taken and let go, so that no reader is between its look and its sleep.
    { const std::lock_guard lock(mutex_); }
    wake_.notify_all();
}

void ListingReaders::Serve() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || ahead.HasWaiting(); });
        if (stopping_) return;
        lock.unlock();
        const bool read = ahead.ReadOne();
        lock.lock();
        if (read) ++read_;
    }
}

}  // namespace textsearch::testing
