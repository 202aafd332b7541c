#include "search/memory_room.h"

#include <sys/mman.h>

namespace textsearch {

bool MemoryRoomLeft(std::size_t bytes) {
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) return false;
    munmap(block, bytes);
    return true;
}

}  // namespace textsearch
