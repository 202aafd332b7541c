// Whether the process could have more memory now.
#pragma once

#include <cstddef>

namespace textsearch {

// True when `bytes` more memory could be had now, as one block of private
// memory, within the process's limits (address space, what the system
// commits to): asks the system for it and gives it back untouched, so that
// the answer costs no page of memory and nothing of the allocator's.
bool MemoryRoomLeft(std::size_t bytes);

// Whether the process runs under a limit of its address space or data
// (POSIX ulimit -v, -d), where a mapping made late may fail.
bool MemoryIsLimited();

}  // namespace textsearch
