/*
 * Tests for room by making an anonymous mapping and removing it at once, and reads the soft limits
 * on address space and data.
 */
#include "search/memory_room.h"

#include <sys/mman.h>
#include <sys/resource.h>

#include <initializer_list>

namespace textsearch {

bool MemoryRoomLeft(std::size_t bytes) {
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) return false;
    munmap(block, bytes);
    return true;
}

bool MemoryIsLimited() {
    for (const int resource : {RLIMIT_AS, RLIMIT_DATA}) {
        rlimit limit{};
        // A limit that cannot be read counts as none.
        if (getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) return true;
    }
    return false;
}

}  // namespace textsearch
