#include "io/descriptor_budget.h"

#include <algorithm>

namespace textsearch {

namespace {

// While a file opens, it holds two descriptors at most; a listing holds one
// more than the folder handles the walk keeps, until the oldest is let go.
constexpr std::size_t kPerFile = 2;
constexpr std::size_t kSpare = 2;
constexpr std::size_t kPerThreadSharing = 1;

std::size_t Usable() {
    const std::size_t left = DescriptorsLeft();
    return left > kSpare ? left - kSpare : 0;
}

}  // namespace

DescriptorBudget::DescriptorBudget(std::size_t threads, bool walkChain) {
    const std::size_t usable = Usable();
    // Threads that share folders may each hold one more for a moment, a
    // folder opened again beyond the shared ones (BorrowSharedFolder).
    const std::size_t perThread = walkChain ? kPerFile : kPerFile + kPerThreadSharing;
    const std::size_t needed = kMostFolderHandles + perThread * threads;
    if (usable >= needed) {
        files_ = threads;
        mostSharedFolders_ = std::min(kMostSharedFolders, usable - needed + (walkChain ? 0 : folderHandles_));
        return;
    }
    if (!walkChain) {
        // Sized by ThreadsSharing: every thread its file and its folder
        // opened again, the rest shared, one at least.
        files_ = std::max<std::size_t>(threads, 1);
        mostSharedFolders_ = std::max<std::size_t>(usable - std::min(usable, perThread * files_), 1);
        folderHandles_ = mostSharedFolders_;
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
    // One folder handle shared at least.
    const std::size_t fit = usable > 0 ? (usable - 1) / (kPerFile + kPerThreadSharing) : 0;
    return std::min(most, fit);
}

bool DescriptorBudget::TakeSharedFolder() {
    std::size_t held = sharedFolders_.load(std::memory_order_relaxed);
    do {
        if (held >= mostSharedFolders_) return false;
    } while (!sharedFolders_.compare_exchange_weak(held, held + 1, std::memory_order_relaxed));
    return true;
}

DescriptorBudget::FileTurn::FileTurn(DescriptorBudget* budget) : budget_(budget) {
    if (budget_ != nullptr) budget_->Take();
}

DescriptorBudget::FileTurn::~FileTurn() {
    if (budget_ != nullptr) budget_->GiveBack();
}

void DescriptorBudget::Take() {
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

void DescriptorBudget::GiveBack() {
    open_.fetch_sub(1);
    closes_.fetch_add(1);
    if (waiting_.load() > 0) {
        const std::lock_guard lock(mutex_);  // a waiter is waiting, or sees the new counts
        closed_.notify_all();
    }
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
