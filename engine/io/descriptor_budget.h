// The descriptors a search may hold at once, shared by its threads. What the
// process's limit leaves free when the search starts is divided: a share for
// the walk's folder handles, and a number of files open at once, so that a
// search keeps within the limit whatever its number of threads. A thread
// waits for a file's turn rather than fail, and a file the system still
// refuses a descriptor for waits until another file of the search closes.
// Where threads share folders and the limit leaves too few descriptors for
// every thread's worst case, the threads take turns: each descriptor a
// thread opens for a moment comes from one pool, so that as many files are
// open at once as the limit allows, whatever each thread holds.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace textsearch {

class DiskWaits;

class DescriptorBudget {
public:
    // The most folder handles a walk keeps, where the limit allows.
    static constexpr std::size_t kMostFolderHandles = 32;
    // The most handles of folders shared with other threads at once, where
    // the limit allows (see SharedFolder): one for each file a search keeps
    // undecided at once, so that where descriptors are plenty the walk never
    // waits for one, however few files each folder holds.
    static constexpr std::size_t kMostSharedFolders = 4096;

    // For a search whose `threads` threads (the walk's among them) each hold
    // at most one file open at a time. Without `walkChain` no walk keeps a
    // chain of folder handles of its own: the folders' share all goes to
    // those shared between threads, and each thread may hold one folder
    // opened again besides (no more threads than ThreadsSharing).
    explicit DescriptorBudget(std::size_t threads, bool walkChain = true);
    DescriptorBudget(const DescriptorBudget&) = delete;
    DescriptorBudget& operator=(const DescriptorBudget&) = delete;

    // How many threads (`most` at the most) that share folders the limit
    // now leaves room for: `most` where each may have a file open and a
    // folder it opens again for a moment; otherwise as many as the pool of
    // descriptors they take turns with holds, and 0 where it would not hold
    // one file and one folder opened again (the walk then goes alone).
    // Taking turns cannot deadlock: a thread that holds a file's or a
    // listing's turn waits for no other, and folders opened again never
    // take the room the last file's turn needs.
    static std::size_t ThreadsSharing(std::size_t most);
    // Of those, how many never wait for a turn, whatever each holds: `most`
    // where each has room for all it may hold, one at least.
    static std::size_t ThreadsNeverWaiting(std::size_t most);

    // How many folder handles the walk may keep.
    std::size_t FolderHandles() const { return folderHandles_; }

    // One more handle of a folder shared with other threads: true while the
    // limit leaves room for it beside everything else, and then until
    // GiveBackSharedFolder.
    bool TakeSharedFolder();
    void GiveBackSharedFolder() { sharedFolders_.fetch_sub(1, std::memory_order_relaxed); }
    // One more, held for a moment by a thread that must open a folder again
    // to go on: beyond the limit where each thread has room for one, and
    // otherwise its turn, waited for as FileTurn's is. Given back by
    // GiveBackBorrowedFolder.
    void BorrowFolder(DiskWaits* waits);
    void GiveBackBorrowedFolder();
    // Whether the threads take turns with their descriptors: a turn may
    // then wait, and what can be asked of the storage beforehand without a
    // descriptor (a file's lookup) is worth asking before the turn.
    bool TakesTurns() const { return turns_; }
    // Whether the limit leaves room for any shared folder at all, and
    // whether TakeSharedFolder would now find room for one more.
    bool SharesFolders() const { return mostSharedFolders_ > 0; }
    bool RoomForSharedFolder() const { return sharedFolders_.load(std::memory_order_relaxed) < mostSharedFolders_; }

    // The descriptors a file holds while it opens.
    static constexpr std::size_t kPerFile = 2;

    // One open file's turn, held while the file is open: `descriptors` for
    // a moment (one for a folder being listed, or for a step of the way
    // back to a folder). Where the storage is slow, a wait for it is told
    // to `waits` as a wait for the storage, as it waits for other threads'
    // round trips: the thread needs no core meanwhile.
    class FileTurn {
    public:
        // A null `budget`: no budget.
        explicit FileTurn(DescriptorBudget* budget, DiskWaits* waits = nullptr, std::size_t descriptors = kPerFile);
        ~FileTurn();
        // The file is open: it holds one descriptor from now on, and the
        // others go back to the pool at once.
        void Opened();
        FileTurn(const FileTurn&) = delete;
        FileTurn& operator=(const FileTurn&) = delete;

    private:
        DescriptorBudget* budget_;
        std::size_t descriptors_;
    };

    // After the system refused a descriptor while this thread holds a turn:
    // waits until another file of the search is closed and returns true;
    // false at once when no other is open, so that waiting would not help.
    bool WaitForAnotherFile();

private:
    void Take(std::size_t descriptors, DiskWaits* waits);
    void GiveBack(std::size_t descriptors);
    void GiveBackPart(std::size_t descriptors);
    // In turns: waits until the pool has room for `descriptors` more (for
    // a folder opened again, room beside those for a file's turn), told to
    // `waits` as a wait for the storage, and takes them.
    bool PoolHasRoom(std::size_t descriptors, bool borrow) const;
    void TakeFromPool(std::size_t descriptors, bool borrow, DiskWaits* waits);

    std::size_t folderHandles_ = kMostFolderHandles;
    std::size_t files_ = 0;
    std::size_t mostSharedFolders_ = 0;
    std::atomic<std::size_t> sharedFolders_{0};
    bool waits_ = false;  // false where there is room for every thread's file
    // Threads sharing folders, short of descriptors: what they open for a
    // moment, folders opened again among it, comes from a pool of `pool_`.
    bool turns_ = false;
    std::size_t pool_ = 0;
    std::size_t held_ = 0;      // of the pool, by files, listings and folders opened again
    std::size_t borrowed_ = 0;  // of those, by folders opened again

    // Counted without the lock, which only a thread that waits takes.
    std::atomic<std::size_t> open_{0};
    std::atomic<std::uint64_t> closes_{0};
    std::atomic<int> waiting_{0};
    std::mutex mutex_;
    std::condition_variable closed_;
};

// How many more descriptors the process may open now: its limit less those
// open. SIZE_MAX where the host sets no such limit.
std::size_t DescriptorsLeft();

}  // namespace textsearch
