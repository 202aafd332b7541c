// Threads that serve a ListingsAhead as the search's workers do: each sleeps
// until a listing waits to be read, reads it, and counts what it read. The
// object reads ahead from the start.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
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

// Subfolders to announce by hand, by their names; WalkTo plays the walk's
// listing of them coming to the `walked`th.
class NamedSubfolders final : public Subfolders {
public:
    explicit NamedSubfolders(std::vector<std::u16string> names) : names_(std::move(names)) {}
    std::size_t Count() const override { return names_.size(); }
    bool Next(std::size_t& at, std::u16string& name) const override;
    void WalkTo(std::size_t walked) { walkedTo_ = walked; }

private:
    std::vector<std::u16string> names_;
    std::atomic<std::size_t> walkedTo_{0};
};

// The state of the folder `folderText` (ending in the separator) now, as
// the walk takes it when it opens the folder.
FolderState StateNow(const std::u16string& folderText);

// Waits until folders changed before the call count as settled when read.
void WaitUntilSettled();

}  // namespace textsearch::testing
