/*
 * Tests for room by committing a block and releasing it at once, and reports no limit.
 */
#include "search/memory_room.h"

#include <windows.h>

namespace textsearch {

bool MemoryRoomLeft(std::size_t bytes) {
    void* block = VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (block == nullptr) return false;
    // MEM_RELEASE requires a size of 0.
    VirtualFree(block, 0, MEM_RELEASE);
    return true;
}

bool MemoryIsLimited() { return false; }

}  // namespace textsearch
