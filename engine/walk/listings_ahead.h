// Folder listings read ahead of the walk by other threads. The walk reads a
// folder's entries whole before it goes deeper, so the subfolders it will
// enter next are known; on a cold disk each listing is a wait of its own,
// and listing them one at a time on the walk's thread leaves the disk idle
// between them. Here the subfolders the walk (or a listing read ahead) has
// named wait to be read, the nearest in walk order first, by whichever
// threads lend themselves (ReadOne); the walk takes a listing that is ready
// in place of reading it again when it is certain to be what reading the
// folder now would give: the very folder, unchanged since just before it
// was read ahead, and settled then (StillCurrent). Any other is dropped and
// the walk reads the folder itself. Only what is read changes hands: the
// walk still opens each folder itself, meets every entry in its listing's
// order and makes every call of its own on its own thread.
//
// Nothing is read ahead until Begin: with the tree in the page cache a
// listing costs less than handing it to another thread.
//
// Bounded: at most `mostListings` listings, and about `mostBytes` bytes of
// them, are read and not yet taken; what the walk has gone past is dropped.
// The subfolders announced are held as the listings they come from, which
// are the walk's own or among those read: a folder of a million subfolders
// costs no more here than one of a few.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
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
    // itself; `subfolders` are its subfolders, to be read ahead once begun,
    // in place of any announced for that folder before.
    void Announce(std::u16string_view folderText, std::shared_ptr<const Subfolders> subfolders);

    // The listing of `folderText` read ahead, waiting while another thread
    // is reading it, when it is still current for the folder in state `now`
    // (StillCurrent); null otherwise (the walk then reads it).
    ReadAheadListing Take(std::u16string_view folderText, const FolderState& now);

    // True when a listing of `folderText` is being read ahead or is ready:
    // Take will have one to offer, unless it turns out not current.
    bool Holds(std::u16string_view folderText) const;

    // How many listings read ahead Take has handed on so far.
    std::size_t Used() const;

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
    enum class State { Reading, Ready };
    struct Slot {
        State state = State::Reading;
        ReadAheadListing listing;
        std::size_t bytes = 0;
        bool passed = false;  // while it was read
    };

    // The subfolders of one folder not yet read ahead.
    struct Group {
        std::shared_ptr<const Subfolders> subfolders;
        std::size_t at = 0;    // where Subfolders::Next goes on
        std::size_t left = 0;  // of them
    };
    using Groups = std::map<std::u16string, Group, std::less<>>;

    // The lock held: how many listings may start being read now.
    std::size_t Startable() const;
    void AnnounceLocked(std::u16string folderText, std::shared_ptr<const Subfolders> subfolders);
    void DropGroup(Groups::iterator group);
    // The lock held: the text of the nearest folder announced and not yet
    // read, now being read; empty when none is left.
    std::u16string StartNearest();
    void Forget(std::map<std::u16string, Slot, std::less<>>::iterator slot);

    const std::function<void(std::size_t)> workArrived_;
    const std::size_t mostListings_;
    const std::size_t mostBytes_;

    mutable std::mutex mutex_;
    std::condition_variable readingEnded_;
    // Every folder being read or read and neither taken nor passed, by its text.
    std::map<std::u16string, Slot, std::less<>> slots_;
    // The subfolders announced, by their folder's text, and the groups in
    // the order announced: the nearest in walk order last.
    Groups groups_;
    std::vector<Groups::iterator> nearest_;
    std::size_t waiting_ = 0;    // subfolders announced and not yet read
    std::size_t held_ = 0;       // slots reading or ready
    std::size_t heldBytes_ = 0;  // of the ready ones
    std::size_t used_ = 0;
    std::atomic<bool> begun_{false};
};

}  // namespace textsearch
