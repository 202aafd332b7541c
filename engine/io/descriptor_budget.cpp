#include "io/descriptor_budget.h"

#include <algorithm>
#include <optional>

#include "io/disk_waits.h"

namespace textsearch {

namespace {

// A listing holds one more than the folder handles the walk keeps, until
// the oldest is let go; the rest of the spare is for what the system opens
// for a moment (a converter's data).
constexpr std::size_t kSpare = 2;
constexpr std::size_t kPerThreadSharing = 1;

std::size_t Usable() {
    const std::size_t left = DescriptorsLeft();
    return left > kSpare ? left - kSpare : 0;
}

bool RoomForEveryThread(std::size_t usable, std::size_t threads) {
    return usable >= DescriptorBudget::kMostFolderHandles + (DescriptorBudget::kPerFile + kPerThreadSharing) * threads;
}

// Short of descriptors, a tenth of them is kept by folders shared between
// threads; the rest is the pool threads take turns with. Folders are listed
// well ahead of the files the threads open, so that a kept folder is seldom
// one whose files are being opened: a descriptor in the pool serves more,
// taken for a folder a thread opens again (a handle that costs no request
// beyond its lookups) and given back as soon as that is done with. Measured
// on a share with 2 ms round trips and 27 descriptors free: a third kept
// took 14 s, a tenth 8 s.
std::size_t SharedShareOf(std::size_t usable) { return std::max<std::size_t>(usable / 10, 1); }

}  // namespace

DescriptorBudget::DescriptorBudget(std::size_t threads, bool walkChain) {
    const std::size_t usable = Usable();
    // Threads that share folders may each hold one more for a moment, a
    // folder opened again beyond the shared ones (BorrowFolder).
    const std::size_t perThread = walkChain ? kPerFile : kPerFile + kPerThreadSharing;
    const std::size_t needed = kMostFolderHandles + perThread * threads;
    if (usable >= needed) {
        files_ = threads;
        mostSharedFolders_ = std::min(kMostSharedFolders, usable - needed + (walkChain ? 0 : folderHandles_));
        return;
    }
    if (!walkChain) {
        // Sized by ThreadsSharing: the shared folders' share, the rest a pool.
        turns_ = true;
        mostSharedFolders_ = std::min(SharedShareOf(usable), usable);
        folderHandles_ = mostSharedFolders_;
        // One folder opened again and one file at least, beyond the limit if
        // it changed since: a file the system refuses then waits for another.
        pool_ = std::max(usable - mostSharedFolders_, kPerFile + kPerThreadSharing);
        files_ = std::max<std::size_t>(threads, 1);
        return;
    }
    // A third to the folders, the rest to the files: one of each at least,
    // whatever the limit, so that the search goes on, one file at a time.
    folderHandles_ = std::clamp<std::size_t>(usable / 3, 1, kMostFolderHandles);
    files_ = std::clamp<std::size_t>((usable - std::min(usable, folderHandles_)) / kPerFile, 1, threads);
    waits_ = files_ < threads;
}

std::size_t DescriptorBudget::ThreadsSharing(std::size_t most) {
    const std::size_t usable = Usable();
    if (RoomForEveryThread(usable, most)) return most;
    const std::size_t pool = usable - std::min(usable, SharedShareOf(usable));
    // A folder opened again and a file opened through it, at the least.
    if (pool < kPerFile + kPerThreadSharing) return 0;
    return std::min(most, pool);
}

std::size_t DescriptorBudget::ThreadsNeverWaiting(std::size_t most) {
    const std::size_t usable = Usable();
    if (RoomForEveryThread(usable, most)) return most;
    const std::size_t pool = usable - std::min(usable, SharedShareOf(usable));
    return std::clamp<std::size_t>(pool / (kPerFile + kPerThreadSharing), 1, most);
}

bool DescriptorBudget::TakeSharedFolder() {
    std::size_t held = sharedFolders_.load(std::memory_order_relaxed);
    do {
        if (held >= mostSharedFolders_) return false;
    } while (!sharedFolders_.compare_exchange_weak(held, held + 1, std::memory_order_relaxed));
    return true;
}

DescriptorBudget::FileTurn::FileTurn(DescriptorBudget* budget, DiskWaits* waits, std::size_t descriptors)
    : budget_(budget), descriptors_(descriptors) {
    if (budget_ != nullptr) budget_->Take(descriptors_, waits);
}

DescriptorBudget::FileTurn::~FileTurn() {
    if (budget_ != nullptr) budget_->GiveBack(descriptors_);
}

void DescriptorBudget::FileTurn::Opened() {
    if (budget_ == nullptr || descriptors_ <= 1) return;
    budget_->GiveBackPart(descriptors_ - 1);
    descriptors_ = 1;
}

bool DescriptorBudget::PoolHasRoom(std::size_t descriptors, bool borrow) const {
    // Folders opened again hold a third of the pool at most, and always
    // leave room for one file's turn (which waits for nothing), so that
    // their holders' files go on, several at once: a folder is held for a
    // file's lookup, its file for its open and its reads, twice as long and
    // with one or two descriptors. (On a share with 2 ms round trips and 27
    // descriptors free: half the pool took 8.1 s, a third 6.9 s, a fifth 8.6 s.)
    if (borrow && (borrowed_ + 1 + kPerFile > pool_ || borrowed_ + 1 > std::max<std::size_t>(pool_ / 3, 1)))
        return false;
    return held_ + descriptors <= pool_;
}

void DescriptorBudget::TakeFromPool(std::size_t descriptors, bool borrow, DiskWaits* waits) {
    std::unique_lock lock(mutex_);
    std::optional<DiskWait> told;
    if (!PoolHasRoom(descriptors, borrow)) {
        // Told only where the storage is slow: the turn then waits for round
        // trips, and other threads may use the core meanwhile. Elsewhere it
        // is a moment's wait, which would only wake threads to wait too.
        if (waits != nullptr && waits->StorageIsSlow()) {
            lock.unlock();
            told.emplace(waits);
            lock.lock();
        }
        ++waiting_;
        closed_.wait(lock, [&] { return PoolHasRoom(descriptors, borrow); });
        --waiting_;
    }
    held_ += descriptors;
    // A folder opened again is not an open file, which WaitForAnotherFile
    // counts: its holder never waits for itself to close a file.
    if (borrow) {
        ++borrowed_;
    } else {
        open_.fetch_add(1);
    }
    lock.unlock();  // before the wait is told over, which takes the search's lock
}

void DescriptorBudget::Take(std::size_t descriptors, DiskWaits* waits) {
    if (turns_) {
        TakeFromPool(descriptors, false, waits);
        return;
    }
    if (!waits_) {
        open_.fetch_add(1);
        return;
    }
    std::unique_lock lock(mutex_);
    ++waiting_;
    closed_.wait(lock, [this] { return open_.load() < files_; });
    --waiting_;
    open_.fetch_add(1);
}

void DescriptorBudget::GiveBack(std::size_t descriptors) {
    if (turns_) {
        const std::lock_guard lock(mutex_);
        held_ -= descriptors;
        open_.fetch_sub(1);
        closes_.fetch_add(1);
        if (waiting_.load() > 0) closed_.notify_all();
        return;
    }
    open_.fetch_sub(1);
    closes_.fetch_add(1);
    if (waiting_.load() > 0) {
        const std::lock_guard lock(mutex_);  // a waiter is waiting, or sees the new counts
        closed_.notify_all();
    }
}

void DescriptorBudget::GiveBackPart(std::size_t descriptors) {
    if (!turns_) return;
    const std::lock_guard lock(mutex_);
    held_ -= descriptors;
    if (waiting_.load() > 0) closed_.notify_all();
}

void DescriptorBudget::BorrowFolder(DiskWaits* waits) {
    if (!turns_) {
        sharedFolders_.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    TakeFromPool(1, true, waits);
}

void DescriptorBudget::GiveBackBorrowedFolder() {
    if (!turns_) {
        sharedFolders_.fetch_sub(1, std::memory_order_relaxed);
        return;
    }
    const std::lock_guard lock(mutex_);
    --held_;
    --borrowed_;
    closes_.fetch_add(1);
    if (waiting_.load() > 0) closed_.notify_all();
}

bool DescriptorBudget::WaitForAnotherFile() {
    std::unique_lock lock(mutex_);
    if (open_.load() <= 1) return false;
    const std::uint64_t seen = closes_.load();
    ++waiting_;
    closed_.wait(lock, [this, seen] { return closes_.load() != seen || open_.load() <= 1; });
    --waiting_;
    return closes_.load() != seen;
}

}  // namespace textsearch
