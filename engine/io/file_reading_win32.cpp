// Opening and reading a file on Windows: CreateFileW for reading with read
// sharing only (the path in its long form, whatever its length), the size by
// 64-bit seeks, ReadFile, CloseHandle. The file is open for overlapped
// reads: a read the system serves from its cache completes at once, and one
// that must go to the disk says so (ERROR_IO_PENDING) before it is waited for.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "textsearch/errors.h"
#include "io/early_ends.h"
#include "io/file_reading.h"
#include "textsearch/long_path.h"
#include "textsearch/system_error_text.h"

namespace textsearch {

namespace {

LPCWSTR Wide(const std::u16string& text) { return reinterpret_cast<LPCWSTR>(text.c_str()); }

[[noreturn]] void FailToOpen(const std::u16string& path, DWORD code) {
    const std::u16string reason = SystemErrorText(static_cast<int>(code));
    if (code == ERROR_TOO_MANY_OPEN_FILES) throw ETooManyOpenFiles(AbsolutePathText(path), reason);
    throw EFOpenError(AbsolutePathText(path), reason);
}

}  // namespace

std::u16string AbsolutePathText(const std::u16string& path) {
    const DWORD needed = GetFullPathNameW(Wide(path), 0, nullptr, nullptr);
    if (needed == 0) return path;
    std::vector<wchar_t> full(needed);
    const DWORD length = GetFullPathNameW(Wide(path), needed, full.data(), nullptr);
    if (length == 0 || length >= needed) return path;
    return std::u16string(reinterpret_cast<const char16_t*>(full.data()), length);
}

bool ReadOnlyFile::OpensThroughHandleLinks() { return false; }

ReadOnlyFile::ReadOnlyFile(const std::u16string& path, OpenFolders* /*folders*/, EntryKind /*known*/,
                           DiskWaits* waits, const SharedFolder* /*shared*/,
                           std::shared_ptr<const SharedFolder>* /*letGo*/)
    : path_(path), waits_(waits) {
    HANDLE handle;
    {
        const StorageRequest opening(waits);
        handle = CreateFileW(LongPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr);
    }
    if (handle == INVALID_HANDLE_VALUE) FailToOpen(path, GetLastError());
    // A console or a pipe would block a read; only files on a disk are read.
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        CloseHandle(handle);
        throw ESpecialFile(AbsolutePathText(path));
    }
    // The size by 64-bit seeks: where we are, the end, and back.
    LONG high = 0;
    const DWORD lowHere = SetFilePointer(handle, 0, &high, FILE_CURRENT);
    const LONG highHere = high;
    high = 0;
    const DWORD lowEnd = SetFilePointer(handle, 0, &high, FILE_END);
    if (lowEnd == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) {
        const DWORD code = GetLastError();
        CloseHandle(handle);
        FailToOpen(path, code);
    }
    size_ = static_cast<std::uint64_t>(static_cast<DWORD>(high)) << 32 | lowEnd;
    high = highHere;
    SetFilePointer(handle, static_cast<LONG>(lowHere), &high, FILE_BEGIN);
    position_ = static_cast<std::uint64_t>(static_cast<DWORD>(highHere)) << 32 | lowHere;
    handle_ = reinterpret_cast<std::intptr_t>(handle);
}

void ReadOnlyFile::LookUpAhead(const std::u16string&, const SharedFolder&, DiskWaits*) {}

ReadOnlyFile::~ReadOnlyFile() { CloseHandle(reinterpret_cast<HANDLE>(handle_)); }

void ReadOnlyFile::FailToRead(int code) const { throw EReadError(AbsolutePathText(path_), SystemErrorText(code)); }

namespace {

// Closes a read's event on every way out, a failure's included.
class ReadEvent {
public:
    ReadEvent() : handle_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
        if (handle_ == nullptr) throw std::bad_alloc();  // the system has no room for one more handle
    }
    ~ReadEvent() { CloseHandle(handle_); }
    ReadEvent(const ReadEvent&) = delete;
    ReadEvent& operator=(const ReadEvent&) = delete;
    HANDLE Handle() const { return handle_; }

private:
    HANDLE handle_;
};

}  // namespace

std::size_t ReadOnlyFile::ReadAt(std::uint64_t offset, void* buffer, std::size_t count) const {
    const auto file = reinterpret_cast<HANDLE>(handle_);
    // An event of the call's own: several threads may read one file at once,
    // and each must wait for its own read.
    const ReadEvent done;
    auto* at = static_cast<char*>(buffer);
    std::size_t delivered = 0;
    EarlyEnds earlyEnds;
    while (delivered < count) {
        const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(count - delivered, std::size_t{1} << 30));
        const std::uint64_t from = offset + delivered;
        OVERLAPPED where{};
        where.Offset = static_cast<DWORD>(from);
        where.OffsetHigh = static_cast<DWORD>(from >> 32);
        where.hEvent = done.Handle();
        DWORD got = 0;
        BOOL read = ReadFile(file, at + delivered, ask, &got, &where);
        if (!read && GetLastError() == ERROR_IO_PENDING) {
            StorageRequest reading(waits_, true);
            read = GetOverlappedResult(file, &where, &got, TRUE);
            if (read) reading.Moved(got);
        }
        if (!read && GetLastError() != ERROR_HANDLE_EOF) FailToRead(static_cast<int>(GetLastError()));
        if (!read || got == 0) {
            LARGE_INTEGER now;
            if (!GetFileSizeEx(file, &now)) FailToRead(static_cast<int>(GetLastError()));
            const EarlyEnds::Meaning meaning = earlyEnds.At(from, static_cast<std::uint64_t>(now.QuadPart));
            if (meaning == EarlyEnds::Meaning::End) break;
            if (meaning == EarlyEnds::Meaning::Failure) FailToRead(ERROR_HANDLE_EOF);
            continue;
        }
        delivered += got;
    }
    return delivered;
}

}  // namespace textsearch
