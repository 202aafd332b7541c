// Opening and reading a file on Windows: CreateFileW for reading with read
// sharing only, the size by 64-bit seeks, ReadFile, CloseHandle.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "errors.h"
#include "file_reading.h"

namespace textsearch {

namespace {

LPCWSTR Wide(const std::u16string& text) { return reinterpret_cast<LPCWSTR>(text.c_str()); }

// The system's text for an error code, without the line end and the full
// stop that the system puts after it.
std::u16string SystemErrorText(DWORD code) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        code, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    std::u16string message;
    if (length > 0 && text != nullptr) message.assign(reinterpret_cast<const char16_t*>(text), length);
    if (text != nullptr) LocalFree(text);
    while (!message.empty() && (message.back() <= u' ' || message.back() == u'.')) message.pop_back();
    if (message.empty()) {
        for (const char c : "System error " + std::to_string(code)) message.push_back(static_cast<char16_t>(c));
    }
    return message;
}

[[noreturn]] void FailToOpen(const std::u16string& path, std::u16string_view reason) {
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

ReadOnlyFile::ReadOnlyFile(const std::u16string& path) {
    const HANDLE handle = CreateFileW(Wide(path), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) FailToOpen(path, SystemErrorText(GetLastError()));
    // A console or a pipe would block a read; only files on a disk are read.
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        CloseHandle(handle);
        FailToOpen(path, u"Not a regular file");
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
        FailToOpen(path, SystemErrorText(code));
    }
    size_ = static_cast<std::uint64_t>(static_cast<DWORD>(high)) << 32 | lowEnd;
    high = highHere;
    SetFilePointer(handle, static_cast<LONG>(lowHere), &high, FILE_BEGIN);
    handle_ = reinterpret_cast<std::intptr_t>(handle);
}

ReadOnlyFile::~ReadOnlyFile() { CloseHandle(reinterpret_cast<HANDLE>(handle_)); }

std::size_t ReadOnlyFile::Read(void* buffer, std::size_t count) {
    auto* at = static_cast<char*>(buffer);
    std::size_t delivered = 0;
    while (delivered < count) {
        const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(count - delivered, std::size_t{1} << 30));
        DWORD got = 0;
        if (!ReadFile(reinterpret_cast<HANDLE>(handle_), at + delivered, ask, &got, nullptr) || got == 0) break;
        delivered += got;
    }
    return delivered;
}

}  // namespace textsearch
