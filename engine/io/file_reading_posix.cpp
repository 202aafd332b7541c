#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "textsearch/errors.h"
#include "io/file_reading.h"
#include "io/folder_chain_posix.h"
#include "textsearch/host_path.h"
#include "io/system_error_text.h"

namespace textsearch {

namespace {

[[noreturn]] void FailToOpen(const std::u16string& path, int code) {
    if (code == EMFILE || code == ENFILE) throw ETooManyOpenFiles(AbsolutePathText(path), SystemErrorText(code));
    throw EFOpenError(AbsolutePathText(path), SystemErrorText(code));
}

// Only a regular file is read: a named pipe, a socket or a device may block,
// or take what a writer meant for another reader.
void RequireRegularFile(const std::u16string& path, const struct stat& st) {
    if (S_ISREG(st.st_mode)) return;
    if (S_ISDIR(st.st_mode)) FailToOpen(path, EISDIR);
    throw ESpecialFile(AbsolutePathText(path));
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
    // Non-blocking, so that a special file put in place of the listed one
    // cannot hold the search.
    constexpr int kFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    EntryKind kind = known;
    const char* name = nullptr;
    std::string ownName;
    int at = AT_FDCWD;
    if (folders != nullptr) {
        at = folders->chain().HandleFor(path, name, kind);
    } else {
        ownName = HostBytesFromText(path);
        name = ownName.c_str();
    }
    struct stat st;
    // What the listing did not see to be a regular file is looked at first.
    if (kind != EntryKind::RegularFile) {
        if (fstatat(at, name, &st, 0) != 0) FailToOpen(path, errno);
        RequireRegularFile(path, st);
    }
    const int fd = openat(at, name, kFlags);
    if (fd < 0) FailToOpen(path, errno);
    if (fstat(fd, &st) != 0) {
        const int code = errno;
        close(fd);
        FailToOpen(path, code);
    }
    try {
        // The entry may have been replaced since it was listed or looked at.
        RequireRegularFile(path, st);
    } catch (...) {
        close(fd);
        throw;
    }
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
