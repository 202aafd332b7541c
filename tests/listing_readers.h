// Threads that serve a ListingsAhead as the search's workers do: each sleeps
// until a listing waits to be read, reads it, and counts what it read. The
// object reads ahead from the start.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

#include "walk/listings_ahead.h"

namespace textsearch::testing {

class ListingReaders {
public:
    ListingReaders(int threads, std::size_t mostListings, std::size_t mostBytes);
    ~ListingReaders();
    ListingReaders(const ListingReaders&) = delete;
    ListingReaders& operator=(const ListingReaders&) = delete;

    // How many listings the threads have read so far.
    long Read();

    ListingsAhead ahead;

private:
    void Wake();
    void Serve();

    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    long read_ = 0;
    std::vector<std::thread> threads_;
};

}  // namespace textsearch::testing
