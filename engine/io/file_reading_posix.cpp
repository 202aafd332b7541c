#include <fcntl.h>
#include <sys/uio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "textsearch/errors.h"
#include "io/early_ends.h"
#include "io/file_reading.h"
#include "io/folder_chain_posix.h"
#include "io/handle_link_posix.h"
#include "textsearch/host_path.h"
#include "textsearch/system_error_text.h"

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

// Non-blocking and no controlling terminal, whatever it turns out to be, so
// that a special file put in place of the listed one cannot hold the search.
constexpr int kReadFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// Looks at what `fd` holds; closes it and fails unless it is a regular file.
void RequireRegularHandle(int fd, const std::u16string& path, struct stat& st) {
    try {
        if (fstat(fd, &st) != 0) FailToOpen(path, errno);
        RequireRegularFile(path, st);
    } catch (...) {
        close(fd);
        throw;
    }
}

// An entry its listing saw to be a regular file, in a folder that only this
// user or the administrator can change: what stands there is what they put
// there, so it is opened at once and looked at on the handle.
int OpenListedRegularFile(int at, const char* name, const std::u16string& path, struct stat& st) {
    const int fd = openat(at, name, kReadFlags);
    if (fd < 0) FailToOpen(path, errno);
    RequireRegularHandle(fd, path, st);
    return fd;
}

// Any other entry is first opened without the right to read, which opens no
// named pipe and no device whatever stands there now, and looked at; only a
// regular file is then opened for reading, through the kernel's link to that
// very handle, so that nothing put in its place in between is opened. Where
// /proc is not mounted the entry's name is opened again and must still be
// the same regular file: something swapped in during that moment may then be
// opened, non-blocking, but is never read.
// With `letGo`, the folder `at` is let go of once the entry is open: a
// link that then turns out not to be there fails the file.
int OpenOnlyARegularFile(int at, const char* name, const std::u16string& path, struct stat& st,
                         std::shared_ptr<const SharedFolder>* letGo) {
    const int entry = openat(at, name, O_PATH | O_CLOEXEC);
    if (entry < 0) FailToOpen(path, errno);
    RequireRegularHandle(entry, path, st);
    if (letGo != nullptr) letGo->reset();
    int fd = open(HandleLink(entry).c_str(), kReadFlags);
    const int code = errno;
    close(entry);
    if (fd >= 0) return fd;
    if (code != ENOENT || letGo != nullptr) FailToOpen(path, code);
    const struct stat looked = st;
    fd = openat(at, name, kReadFlags);
    if (fd < 0) FailToOpen(path, errno);
    RequireRegularHandle(fd, path, st);
    if (st.st_dev != looked.st_dev || st.st_ino != looked.st_ino) {
        close(fd);
        FailToOpen(path, ENOENT);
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

bool ReadOnlyFile::OpensThroughHandleLinks() {
    struct stat st;
    return stat("/proc/self/fd", &st) == 0 && S_ISDIR(st.st_mode);
}

ReadOnlyFile::ReadOnlyFile(const std::u16string& path, OpenFolders* folders, EntryKind known, DiskWaits* waits,
                           const SharedFolder* shared, std::shared_ptr<const SharedFolder>* letGo)
    : path_(path), waits_(waits) {
    EntryKind kind = known;
    const char* name = nullptr;
    std::string ownName;
    int at = AT_FDCWD;
    if (folders != nullptr) {
        at = folders->chain().HandleFor(path, name, kind);
    } else if (shared != nullptr) {
        at = static_cast<int>(shared->Handle());
        const std::size_t separator = path.rfind(kPathSeparator);
        ownName = HostBytesFromText(std::u16string_view(path).substr(separator + 1));
        name = ownName.c_str();
    } else {
        ownName = HostBytesFromText(path);
        name = ownName.c_str();
    }
    struct stat st;
    int fd;
    {
        const StorageRequest opening(waits);
        fd = kind == EntryKind::RegularFile ? OpenListedRegularFile(at, name, path, st)
                                            : OpenOnlyARegularFile(at, name, path, st, shared != nullptr ? letGo : nullptr);
    }
    lengthUnknown_ = kind == EntryKind::KernelsFile;
    size_ = lengthUnknown_ ? kKernelsFileMostBytes : static_cast<std::uint64_t>(st.st_size);
    device_ = static_cast<std::uint64_t>(st.st_dev);
    handle_ = fd;
}

void ReadOnlyFile::LookUpAhead(const std::u16string& path, const SharedFolder& shared, DiskWaits* waits) {
    const std::size_t separator = path.rfind(kPathSeparator);
    const std::string name = HostBytesFromText(std::u16string_view(path).substr(separator + 1));
    const StorageRequest lookup(waits);
    struct stat st;
    (void)fstatat(static_cast<int>(shared.Handle()), name.c_str(), &st, AT_SYMLINK_NOFOLLOW);
}

ReadOnlyFile::~ReadOnlyFile() { close(static_cast<int>(handle_)); }

void ReadOnlyFile::FailToRead(int code) const { throw EReadError(AbsolutePathText(path_), SystemErrorText(code)); }

std::size_t ReadOnlyFile::ReadAt(std::uint64_t offset, void* buffer, std::size_t count) const {
    auto* at = static_cast<char*>(buffer);
    const int fd = static_cast<int>(handle_);
    // What the page cache holds is taken without waiting; a read of the rest
    // waits for the disk and says so while it does. Where the file system
    // cannot tell, every read may wait.
    bool askCacheFirst = waits_ != nullptr && waits_->CacheCanTell(device_);
    std::size_t delivered = 0;
    EarlyEnds earlyEnds;
    while (delivered < count) {
        // Linux moves at most about 2 GiB per call; ask for less.
        const std::size_t ask = std::min<std::size_t>(count - delivered, std::size_t{1} << 30);
        const auto from = static_cast<off_t>(offset + delivered);
        ssize_t got = -1;
        int code = 0;
        if (askCacheFirst) {
            iovec piece{at + delivered, ask};
            got = preadv2(fd, &piece, 1, from, RWF_NOWAIT);
            code = errno;
            // A file system that cannot tell is read as it comes.
            if (got < 0 && code == EOPNOTSUPP) {
                askCacheFirst = false;
                waits_->CacheCannotTell(device_);
            }
        }
        if (!askCacheFirst || (got < 0 && code == EAGAIN)) {
            StorageRequest reading(waits_, got < 0 && code == EAGAIN);
            got = pread(fd, at + delivered, ask, from);
            code = errno;
            if (got > 0) reading.Moved(static_cast<std::size_t>(got));
        }
        if (got < 0 && code == EINTR) continue;
        if (got < 0) FailToRead(code);
        if (got == 0) {
            if (lengthUnknown_) break;
            struct stat now;
            if (fstat(fd, &now) != 0) FailToRead(errno);
            const EarlyEnds::Meaning meaning = earlyEnds.At(offset + delivered, static_cast<std::uint64_t>(now.st_size));
            if (meaning == EarlyEnds::Meaning::End) break;
            if (meaning == EarlyEnds::Meaning::Failure) FailToRead(EIO);
            continue;
        }
        delivered += static_cast<std::size_t>(got);
    }
    return delivered;
}

}  // namespace textsearch
