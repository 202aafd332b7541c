#include "search/folder_handles.h"

#include <cerrno>
#include <new>

#include "walk/folder_lister.h"

namespace textsearch {

namespace {

// `handle` as a shared folder whose share of the budget is already taken.
std::shared_ptr<const SharedFolder> Shared(std::intptr_t handle, DescriptorBudget& budget) {
    try {
        return std::make_shared<const SharedFolder>(handle, budget);
    } catch (const std::bad_alloc&) {
        FolderLister::CloseFolderHandle(handle);
        budget.GiveBackSharedFolder();
        throw;
    }
}

}  // namespace

std::shared_ptr<const SharedFolder> FolderHandles::Keep(std::intptr_t handle) {
    if (handle < 0) return nullptr;
    if (!budget_.TakeSharedFolder()) {
        FolderLister::CloseFolderHandle(handle);
        return nullptr;
    }
    return Shared(handle, budget_);
}

std::shared_ptr<const SharedFolder> FolderHandles::OpenAgain(const WalkTree::WayBack& way, int& code) {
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
        std::intptr_t next = FolderLister::Reopen(at, name, identity);
        // Out of descriptors for a moment: another file of the search closes first.
        while (next < 0 && errno == EMFILE && budget_.WaitForAnotherFile()) next = FolderLister::Reopen(at, name, identity);
        code = next < 0 ? errno : 0;
        if (own) FolderLister::CloseFolderHandle(at);
        at = next;
        own = true;
    }
    if (at < 0 || !own) {
        if (code == 0) code = ENOENT;
        return nullptr;
    }
    budget_.BorrowSharedFolder();
    return Shared(at, budget_);
}

}  // namespace textsearch
