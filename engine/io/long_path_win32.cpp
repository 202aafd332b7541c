#include "textsearch/long_path.h"

#include <windows.h>

#include <algorithm>

namespace textsearch {

namespace {

constexpr std::wstring_view kLocalPrefix = L"\\\\?\\";
constexpr std::wstring_view kNetworkPrefix = L"\\\\?\\UNC\\";
// A full path is written this far into its buffer, so that either prefix
// fits before it without a move.
constexpr std::size_t kRoom = kNetworkPrefix.size();

bool InSystemNamespace(std::wstring_view path) {
    return path.starts_with(L"\\\\?\\") || path.starts_with(L"\\??\\") || path.starts_with(L"\\\\.\\");
}

}  // namespace

LongPath::LongPath(const std::u16string& path) {
    const auto* plain = reinterpret_cast<LPCWSTR>(path.c_str());
    wchar_t* buffer = inline_;
    std::size_t capacity = kInlineCapacity;
    const auto grow = [&](std::size_t needed) {
        capacity = needed;
        heap_ = std::make_unique<wchar_t[]>(capacity);
        buffer = heap_.get();
    };
    // A path the system cannot make absolute, or that is in its own form
    // already, goes on as it is.
    const auto asItIs = [&] {
        if (path.size() + 1 > capacity) grow(path.size() + 1);
        std::copy_n(plain, path.size() + 1, buffer);
        text_ = buffer;
        length_ = path.size();
    };
    if (InSystemNamespace(std::wstring_view(plain, path.size()))) {
        asItIs();
        return;
    }
    DWORD length = GetFullPathNameW(plain, static_cast<DWORD>(capacity - kRoom), buffer + kRoom, nullptr);
    // Too small: the answer is the size needed, NUL included. The current
    // folder may change in between, hence the loop.
    while (length >= capacity - kRoom) {
        grow(length + kRoom);
        length = GetFullPathNameW(plain, static_cast<DWORD>(capacity - kRoom), buffer + kRoom, nullptr);
    }
    if (length == 0) {
        asItIs();
        return;
    }
    wchar_t* full = buffer + kRoom;
    const std::wstring_view absolute(full, length);
    if (absolute.size() >= 2 && absolute[1] == L':') {
        // C:\folder -> \\?\C:\folder
        full -= kLocalPrefix.size();
        kLocalPrefix.copy(full, kLocalPrefix.size());
        length += kLocalPrefix.size();
    } else if (absolute.starts_with(L"\\\\") && !InSystemNamespace(absolute)) {
        // \\server\share\folder -> \\?\UNC\server\share\folder
        full -= kNetworkPrefix.size() - 2;
        kNetworkPrefix.copy(full, kNetworkPrefix.size());
        length += kNetworkPrefix.size() - 2;
    }
    text_ = full;
    length_ = length;
}

}  // namespace textsearch
