#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "errors.h"
#include "file_reading.h"
#include "host_path.h"
#include "open_folders_posix.h"

namespace textsearch {

namespace {

[[noreturn]] void FailToOpen(const std::u16string& path, const char* reason) {
    throw EFOpenError(AbsolutePathText(path), TextFromHostBytes(reason));
}

}  // namespace

std::u16string AbsolutePathText(const std::u16string& path) {
    if (!path.empty() && path.front() == kPathSeparator) return path;
    char folder[PATH_MAX];
    if (getcwd(folder, sizeof folder) == nullptr) return path;
    std::u16string absolute = TextFromHostBytes(folder);
    if (absolute.empty() || absolute.back() != kPathSeparator) absolute += kPathSeparator;
    return absolute + path;
}

ReadOnlyFile::ReadOnlyFile(const std::u16string& path) {
    // Non-blocking, so that a named pipe with no writer cannot hold the search.
    constexpr int kFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    // An entry of the folder being listed opens without a walk of its path.
    std::u16string_view name;
    const int folder = FolderHandleFor(path, name);
    // One name buffer per thread: no allocation per file.
    static thread_local std::string hostName;
    hostName.clear();
    AppendHostBytesFromText(folder >= 0 ? name : std::u16string_view(path), hostName);
    const int fd = folder >= 0 ? openat(folder, hostName.c_str(), kFlags) : open(hostName.c_str(), kFlags);
    if (fd < 0) FailToOpen(path, std::strerror(errno));
    struct stat st;
    if (fstat(fd, &st) != 0) {
        const int code = errno;
        close(fd);
        FailToOpen(path, std::strerror(code));
    }
    if (!S_ISREG(st.st_mode)) {
        close(fd);
        FailToOpen(path, S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : "Not a regular file");
    }
    size_ = static_cast<std::uint64_t>(st.st_size);
    handle_ = fd;
}

ReadOnlyFile::~ReadOnlyFile() { close(static_cast<int>(handle_)); }

std::size_t ReadOnlyFile::Read(void* buffer, std::size_t count) {
    auto* at = static_cast<char*>(buffer);
    std::size_t delivered = 0;
    while (delivered < count) {
        // Linux moves at most about 2 GiB per call; ask for less.
        const std::size_t ask = std::min<std::size_t>(count - delivered, std::size_t{1} << 30);
        const ssize_t got = read(static_cast<int>(handle_), at + delivered, ask);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        delivered += static_cast<std::size_t>(got);
    }
    return delivered;
}

}  // namespace textsearch
