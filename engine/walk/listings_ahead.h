// Folder listings read ahead of the walk by other threads. The walk reads a
// folder's entries whole before it goes deeper, so the subfolders it will
// enter next are known; on a cold disk each listing is a wait of its own,
// and listing them one at a time on the walk's thread leaves the disk idle
// between them. Here the subfolders the walk (or a listing read ahead) has
// named wait to be read, the nearest in walk order first, by whichever
// threads lend themselves (ReadOne); the walk takes a listing that is ready
// in place of reading it again. Only what is read changes hands: the walk
// still opens each folder itself, meets every entry in its listing's order
// and makes every call of its own on its own thread.
//
// Nothing is read ahead until Begin: with the tree in the page cache a
// listing costs less than handing it to another thread.
//
// Bounded: at most `mostListings` listings, and about `mostBytes` bytes of
// them, are read and not yet taken; what the walk has gone past is dropped.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "walk/listing.h"

namespace textsearch {

class ListingsAhead {
public:
    // `workArrived(n)` is called, with no lock of this object held, whenever
    // `n` threads that call ReadOne would now find something to do.
    explicit ListingsAhead(std::function<void(std::size_t)> workArrived, std::size_t mostListings = 1024,
                           std::size_t mostBytes = std::size_t{16} << 20);
    ~ListingsAhead();
    ListingsAhead(const ListingsAhead&) = delete;
    ListingsAhead& operator=(const ListingsAhead&) = delete;

    // From here on, folders are read ahead: the disk was found to be slow.
    void Begin();
    bool Begun() const { return begun_.load(std::memory_order_relaxed); }

    // The walk has read the folder `folderText` (ending in the separator)
    // itself; `subfolderNames` are its subfolders in listing order, to be
    // read ahead once begun.
    void Announce(std::u16string_view folderText, const std::vector<std::u16string>& subfolderNames);

    // The listing of `folderText` read ahead, waiting while another thread
    // is reading it; null when none was read (the walk then reads it).
    ReadAheadListing Take(std::u16string_view folderText);

    // The walk has left the folder `folderText`: nothing under it is needed.
    void Passed(std::u16string_view folderText);

    // True when a call of ReadOne would read a listing now.
    bool HasWaiting() const;

    // Reads the nearest listing the walk will need; false when there was
    // none to read. Safe on any number of threads at once. A folder that
    // cannot be read ahead is left to the walk, which meets the failure in
    // its turn.
    bool ReadOne();

private:
    enum class State { Waiting, Reading, Ready };
    struct Slot {
        State state = State::Waiting;
        ReadAheadListing listing;
        std::size_t bytes = 0;
        bool passed = false;  // while it was read
    };

    // The lock held: how many listings may start being read now.
    std::size_t Startable() const;
    void AnnounceLocked(const std::u16string& folderText, const std::vector<std::u16string>& subfolderNames);
    void Forget(std::map<std::u16string, Slot, std::less<>>::iterator slot);

    const std::function<void(std::size_t)> workArrived_;
    const std::size_t mostListings_;
    const std::size_t mostBytes_;

    mutable std::mutex mutex_;
    std::condition_variable readingEnded_;
    // Every folder announced and neither taken nor passed, by its text.
    std::map<std::u16string, Slot, std::less<>> slots_;
    // The announced folders' texts, the nearest in walk order last; a text
    // no longer in `slots_` is skipped.
    std::vector<std::u16string> next_;
    std::size_t waiting_ = 0;    // slots waiting to be read
    std::size_t held_ = 0;       // slots reading or ready
    std::size_t heldBytes_ = 0;  // of the ready ones
    std::atomic<bool> begun_{false};
};

}  // namespace textsearch
