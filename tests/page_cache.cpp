#include "page_cache.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#endif

namespace textsearch::testing {

#ifdef _WIN32

bool EvictFromPageCache(const std::string&) { return false; }

#else

namespace {

// True when the first byte of `fd` is not in the page cache.
bool ReadWouldWait(int fd) {
    char byte;
    iovec piece{&byte, 1};
    return preadv2(fd, &piece, 1, 0, RWF_NOWAIT) < 0 && errno == EAGAIN;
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
        if (!evicted && it->file_size(error) > 0) evicted = ReadWouldWait(fd);
        close(fd);
    }
    return evicted;
}

#endif

}  // namespace textsearch::testing
