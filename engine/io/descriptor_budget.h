// The descriptors a search may hold at once, shared by its threads. What the
// process's limit leaves free when the search starts is divided: a share for
// the walk's folder handles, and a number of files open at once, so that a
// search keeps within the limit whatever its number of threads. A thread
// waits for a file's turn rather than fail, and a file the system still
// refuses a descriptor for waits until another file of the search closes.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace textsearch {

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
    // now leaves room for, each with a file open and a folder it opens
    // again for a moment, and one folder handle shared: a budget for no
    // more threads than that (walkChain false) never runs out, so that no
    // thread waits for a descriptor another holds while it waits.
    static std::size_t ThreadsSharing(std::size_t most);

    // How many folder handles the walk may keep.
    std::size_t FolderHandles() const { return folderHandles_; }

    // One more handle of a folder shared with other threads: true while the
    // limit leaves room for it beside everything else, and then until
    // GiveBackSharedFolder.
    bool TakeSharedFolder();
    void GiveBackSharedFolder() { sharedFolders_.fetch_sub(1, std::memory_order_relaxed); }
    // One more, held for a moment by a thread that must open a folder again
    // to go on, beyond the limit where need be; given back as any other.
    void BorrowSharedFolder() { sharedFolders_.fetch_add(1, std::memory_order_relaxed); }
    // Whether the limit leaves room for any shared folder at all, and
    // whether TakeSharedFolder would now find room for one more.
    bool SharesFolders() const { return mostSharedFolders_ > 0; }
    bool RoomForSharedFolder() const { return sharedFolders_.load(std::memory_order_relaxed) < mostSharedFolders_; }

    // One open file's turn, held while the file is open.
    class FileTurn {
    public:
        explicit FileTurn(DescriptorBudget* budget);  // null: no budget
        ~FileTurn();
        FileTurn(const FileTurn&) = delete;
        FileTurn& operator=(const FileTurn&) = delete;

    private:
        DescriptorBudget* budget_;
    };

    // After the system refused a descriptor while this thread holds a turn:
    // waits until another file of the search is closed and returns true;
    // false at once when no other is open, so that waiting would not help.
    bool WaitForAnotherFile();

private:
    void Take();
    void GiveBack();

    std::size_t folderHandles_ = kMostFolderHandles;
    std::size_t files_ = 0;
    std::size_t mostSharedFolders_ = 0;
    std::atomic<std::size_t> sharedFolders_{0};
    bool waits_ = false;  // false where there is room for every thread's file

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
