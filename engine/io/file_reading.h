// Opening and reading one file, read only, on the host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "io/disk_waits.h"
#include "io/open_folders.h"

namespace textsearch {


// An open file. Opening never creates and never blocks, and only a regular
// file (or a link to one) opens: a folder fails like a file that cannot be
// opened, and a named pipe, a socket or a device fails with ESpecialFile
// without being opened at all. The file is closed when the object goes.
class ReadOnlyFile {
public:
    // Fails with EFOpenError naming the path made absolute and the reason.
    // `path` must outlive the file: a failing read names it.
    // With `folders`, an entry of the folder its walk is listing opens
    // relative to that folder, taking what the listing knows of it; with
    // `shared`, the file opens by its name relative to that folder of a
    // walk, which it is an entry of; with neither, it opens by its path. In
    // the last two cases `known` says what a listing knew of it.
    // With `waits`, the opening and every read that may wait for the
    // storage are told to it (see StorageRequest): on Linux a read the page
    // cache cannot serve at once, or any read where the file system cannot
    // tell; on Windows one the system does not complete from its cache at
    // once (the file is open for overlapped reads).
    // With `letGo` (the only holder of `shared`, where OpensThroughHandleLinks),
    // the folder is let go of once the file's entry is open without the
    // right to read, before the file is opened for reading: where
    // descriptors are few, the folder's serves another file meanwhile.
    explicit ReadOnlyFile(const std::u16string& path, OpenFolders* folders = nullptr,
                          EntryKind known = EntryKind::Unknown, DiskWaits* waits = nullptr,
                          const SharedFolder* shared = nullptr,
                          std::shared_ptr<const SharedFolder>* letGo = nullptr);

    // Whether files open through the kernel's links to handles here
    // (/proc/self/fd, where /proc is mounted); false on Windows.
    static bool OpensThroughHandleLinks();
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;

    // Asks the storage for the entry `path` of the folder `shared` without
    // opening it, so that its open soon after finds it known: on a share
    // the lookup's round trip then needs no descriptor. What it finds is
    // the open's to tell: a failure here is not one. Told to `waits` as an
    // open is. Nothing on hosts that open by path.
    static void LookUpAhead(const std::u16string& path, const SharedFolder& shared, DiskWaits* waits);
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    // The most bytes a file of the kernel's own file systems is read of.
    static constexpr std::uint64_t kKernelsFileMostBytes = std::uint64_t{64} << 20;

    // The file's size in bytes when it was opened; for one opened as
    // EntryKind::KernelsFile, whose status does not tell its length,
    // kKernelsFileMostBytes.
    std::uint64_t Size() const { return size_; }
    // True for a file opened as EntryKind::KernelsFile: its text ends where
    // a read first delivers nothing, and that is no failure.
    bool LengthUnknown() const { return lengthUnknown_; }

    // Reads from `offset` into `buffer` until `count` bytes have arrived or
    // the file ends; returns how many arrived. Fewer than asked for within
    // the size the file had when opened means that the file has shrunk
    // since: a read that ends early is taken as the end only when the file
    // is now that short. A read that fails, or that ends early in a file
    // that has not shrunk, fails with EReadError naming the path and the
    // system's text. (On Windows, where a read needs a handle of its own to
    // wait on, std::bad_alloc says that the system has none left.) The
    // position of Read stays where it is; several threads may read one file
    // this way at once.
    std::size_t ReadAt(std::uint64_t offset, void* buffer, std::size_t count) const;

    // The same from the current position, which then moves past what arrived.
    std::size_t Read(void* buffer, std::size_t count) {
        const std::size_t delivered = ReadAt(position_, buffer, count);
        position_ += delivered;
        return delivered;
    }

private:
    [[noreturn]] void FailToRead(int code) const;

    const std::u16string& path_;
    std::intptr_t handle_ = -1;  // the host's descriptor or handle
    std::uint64_t size_ = 0;
    bool lengthUnknown_ = false;
    std::uint64_t device_ = 0;  // of the file system it is on, where the host tells
    // Where Read goes on. Kept here, not by the system: on Windows a read at
    // an offset moves the handle's own pointer.
    std::uint64_t position_ = 0;
    DiskWaits* waits_ = nullptr;
};

// `path` made absolute against the current folder, for messages.
std::u16string AbsolutePathText(const std::u16string& path);

}  // namespace textsearch
