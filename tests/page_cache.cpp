#include "page_cache.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <system_error>
#endif

namespace textsearch::testing {

#ifdef _WIN32

bool EvictFromPageCache(const std::string&) { return false; }

#else

namespace {

// True when the first page of `fd` (of `size` bytes) is not in the page
// cache. Asked of a mapping, which reads nothing: a read that would wait
// starts the disk reading ahead, and the page would soon be back.
bool FirstPageOut(int fd, std::size_t size) {
    void* mapped = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
    if (mapped == MAP_FAILED) return false;
    unsigned char resident = 1;
    const bool out = mincore(mapped, 1, &resident) == 0 && (resident & 1) == 0;
    munmap(mapped, size);
    return out;
}

}  // namespace

bool EvictFromPageCache(const std::string& folder) {
    bool evicted = false;
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        if (!it->is_regular_file(error) || it->is_symlink(error)) continue;
        const int fd = open(it->path().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        // Dirty pages stay in the cache: they go to the disk first.
        fdatasync(fd);
        posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        const std::uintmax_t size = it->file_size(error);
        if (!evicted && !error && size > 0) evicted = FirstPageOut(fd, static_cast<std::size_t>(size));
        close(fd);
    }
    return evicted;
}

#endif

}  // namespace textsearch::testing
