/*
 * Worker threads share one ListingsAhead and sleep on one condition variable; its callback wakes
 * them, they read with the mutex released, and they count under it. Beside them stand helpers that
 * play the walk's part: a list of names that can be skipped forward, and the state a folder has at
 * the moment.
 */
#include "listing_readers.h"

#ifdef _WIN32
#include "io/folder_state_win32.h"
#include "textsearch/long_path.h"
#else
#include <fcntl.h>
#include <unistd.h>

#include "io/folder_state_posix.h"
#include "textsearch/host_path.h"
#endif

#include <algorithm>
#include <chrono>

namespace textsearch::testing {

bool NamedSubfolders::Next(std::size_t& at, std::u16string& name) const {
    // A reader behind the walk jumps to it: with `at` 2 and walkedTo_ 3, the fourth name is next.
    at = std::max(at, walkedTo_.load());
    if (at >= names_.size()) return false;
    // Appended, so what the caller already holds in `name` stays in front.
    name += names_[at++];
    return true;
}

FolderState StateNow(const std::u16string& folderText) {
#ifdef _WIN32
    const LongPath folder(folderText);
    return StateOf(folder.view());
#else
    const int fd = open(HostBytesFromText(folderText).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return {};
    struct stat facts;
    const FolderState state = fstat(fd, &facts) == 0 ? StateOf(facts) : FolderState{};
    close(fd);
    return state;
#endif
}

void WaitUntilSettled() {
    // Past the slack for times kept to a fraction of a second.
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
}

ListingReaders::ListingReaders(int threads, std::size_t mostListings, std::size_t mostBytes)
    : ahead([this](std::size_t) { Wake(); }, mostListings, mostBytes) {
    ahead.Begin();
    for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { Serve(); });
}

ListingReaders::~ListingReaders() {
    {
        // Set under the mutex, or a reader that has just found nothing to do could miss the
        // notification and never be joined.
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
        // False when another reader took the listing first, which must not count.
        if (read) ++read_;
    }
}

}  // namespace textsearch::testing
