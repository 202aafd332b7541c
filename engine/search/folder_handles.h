// The descriptors of the folders a parallel walk lists, which their files
// and subfolders open through: each kept while the descriptor budget has
// room for it, and one that was not kept opened again, for a moment, by the
// way back to it, each folder on the way checked to be the one listed.
// Safe on any number of threads at once.
#pragma once

#include <cstdint>
#include <memory>

#include "io/descriptor_budget.h"
#include "io/disk_waits.h"
#include "io/open_folders.h"
#include "search/walk_tree.h"

namespace textsearch {

class FolderHandles {
public:
    explicit FolderHandles(DescriptorBudget& budget) : budget_(budget) {}

    // The descriptor a listing handed on (-1: none), kept while the budget
    // has room for it; otherwise closed, and null.
    std::shared_ptr<const SharedFolder> Keep(std::intptr_t handle);

    // The folder `way` leads to, opened again for a moment (its descriptor
    // borrowed from the budget, waited for as `waits` is told where the
    // threads take turns); null with `code` set to the system's error code
    // when a folder on the way cannot be opened, or is no longer the folder
    // that was listed there (ENOENT).
    std::shared_ptr<const SharedFolder> OpenAgain(const WalkTree::WayBack& way, DiskWaits* waits, int& code);

private:
    DescriptorBudget& budget_;
};

}  // namespace textsearch
