#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>

#include "textsearch/errors.h"
#include "io/file_reading.h"
#include "io/folder_chain_posix.h"
#include "textsearch/host_path.h"
#include "io/system_error_text.h"

namespace textsearch {

namespace {

[[noreturn]] void FailToOpen(const std::u16string& path, int code) {
    throw EFOpenError(AbsolutePathText(path), SystemErrorText(code));
}

// Only a regular file is read: a named pipe, a socket or a device may block,
// or take what a writer meant for another reader.
void RequireRegularFile(const std::u16string& path, const struct stat& st) {
    if (S_ISREG(st.st_mode)) return;
    if (S_ISDIR(st.st_mode)) FailToOpen(path, EISDIR);
    throw ESpecialFile(AbsolutePathText(path));
}

// Opens for reading the regular file that `entry` (an O_PATH handle) holds,
// through the kernel's link to that handle. Where /proc is not mounted, the
// entry's name is opened again and the file checked once more: something
// put in its place in between may then be opened, non-blocking, but is
// never read.
int OpenForReading(int entry, int at, const char* name, const std::u16string& path) {
    // Non-blocking and no controlling terminal, whatever it turns out to be.
    constexpr int kFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    char handleLink[32];
    std::snprintf(handleLink, sizeof handleLink, "/proc/self/fd/%d", entry);
    int fd = open(handleLink, kFlags);
    if (fd >= 0) return fd;
    if (errno != ENOENT) FailToOpen(path, errno);
    fd = openat(at, name, kFlags);
    if (fd < 0) FailToOpen(path, errno);
    struct stat st;
    if (fstat(fd, &st) != 0) {
        const int code = errno;
        close(fd);
        FailToOpen(path, code);
    }
    if (!S_ISREG(st.st_mode)) {
        close(fd);
        throw ESpecialFile(AbsolutePathText(path));
    }
    return fd;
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

ReadOnlyFile::ReadOnlyFile(const std::u16string& path, OpenFolders* folders, EntryKind known) {
    const char* name = nullptr;
    std::string ownName;
    int at = AT_FDCWD;
    if (folders != nullptr) {
        at = folders->chain().HandleFor(path, name, known);
    } else {
        ownName = HostBytesFromText(path);
        name = ownName.c_str();
    }
    // The entry is first opened without the right to read, which opens no
    // named pipe and no device whatever stands there now, and looked at;
    // only a regular file is then opened for reading, through that very
    // handle, so that nothing put in its place in between is ever opened.
    const int entry = openat(at, name, O_PATH | O_CLOEXEC);
    if (entry < 0) FailToOpen(path, errno);
    struct stat st;
    int fd = -1;
    try {
        if (fstat(entry, &st) != 0) FailToOpen(path, errno);
        RequireRegularFile(path, st);
        fd = OpenForReading(entry, at, name, path);
    } catch (...) {
        close(entry);
        throw;
    }
    close(entry);
    size_ = static_cast<std::uint64_t>(st.st_size);
    handle_ = fd;
}

ReadOnlyFile::~ReadOnlyFile() { close(static_cast<int>(handle_)); }

std::size_t ReadOnlyFile::ReadAt(std::uint64_t offset, void* buffer, std::size_t count) const {
    auto* at = static_cast<char*>(buffer);
    std::size_t delivered = 0;
    while (delivered < count) {
        // Linux moves at most about 2 GiB per call; ask for less.
        const std::size_t ask = std::min<std::size_t>(count - delivered, std::size_t{1} << 30);
        const ssize_t got = pread(static_cast<int>(handle_), at + delivered, ask,
                                  static_cast<off_t>(offset + delivered));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        delivered += static_cast<std::size_t>(got);
    }
    return delivered;
}

}  // namespace textsearch
