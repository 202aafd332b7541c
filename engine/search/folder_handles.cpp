#include "search/folder_handles.h"

#include <cerrno>
#include <new>
#include <optional>

#include "walk/folder_lister.h"

namespace textsearch {

namespace {

// `handle` as a shared folder whose share of the budget is already taken
// (borrowed: as a folder opened again).
std::shared_ptr<const SharedFolder> Shared(std::intptr_t handle, DescriptorBudget& budget, bool borrowed) {
    try {
        return std::make_shared<const SharedFolder>(handle, budget, borrowed);
    } catch (const std::bad_alloc&) {
        FolderLister::CloseFolderHandle(handle);
        if (borrowed) {
            budget.GiveBackBorrowedFolder();
        } else {
            budget.GiveBackSharedFolder();
        }
        throw;
    }
}

// The descriptor borrowed for a folder opened again, given back unless
// handed to the folder.
class Borrowed {
public:
    Borrowed(DescriptorBudget& budget, DiskWaits* waits) : budget_(budget) { budget_.BorrowFolder(waits); }
    ~Borrowed() {
        if (!handedOn_) budget_.GiveBackBorrowedFolder();
    }
    Borrowed(const Borrowed&) = delete;
    Borrowed& operator=(const Borrowed&) = delete;

    std::shared_ptr<const SharedFolder> HandTo(std::intptr_t handle) {
        handedOn_ = true;
        return Shared(handle, budget_, true);
    }

private:
    DescriptorBudget& budget_;
    bool handedOn_ = false;
};

}  // namespace

std::shared_ptr<const SharedFolder> FolderHandles::Keep(std::intptr_t handle) {
    if (handle < 0) return nullptr;
    if (!budget_.TakeSharedFolder()) {
        FolderLister::CloseFolderHandle(handle);
        return nullptr;
    }
    return Shared(handle, budget_, false);
}

std::shared_ptr<const SharedFolder> FolderHandles::OpenAgain(const WalkTree::WayBack& way, DiskWaits* waits,
                                                             int& code) {
    Borrowed borrowed(budget_, waits);
    std::intptr_t at = -1;
    bool own = false;
    if (way.from != nullptr) {
        at = way.from->Handle();
    } else {
        at = FolderLister::ReopenStart(way.startPath, way.startIdentity);
        own = true;
    }
    code = at < 0 ? errno : 0;
    for (const auto& [name, identity] : way.down) {
        if (at < 0) break;
        std::intptr_t next;
        {
            // The folder above stays open until this one is: one descriptor more.
            std::optional<DescriptorBudget::FileTurn> step;
            if (own) step.emplace(&budget_, waits, 1);
            next = FolderLister::Reopen(at, name, identity);
            // Out of descriptors for a moment: another file of the search closes first.
            while (next < 0 && errno == EMFILE && budget_.WaitForAnotherFile())
                next = FolderLister::Reopen(at, name, identity);
            code = next < 0 ? errno : 0;
            if (own) FolderLister::CloseFolderHandle(at);
        }
        at = next;
        own = true;
    }
    if (at < 0 || !own) {
        if (code == 0) code = ENOENT;
        return nullptr;
    }
    return borrowed.HandTo(at);
}

}  // namespace textsearch
