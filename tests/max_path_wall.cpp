#include "max_path_wall.h"

#include "import_slot.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string_view>

namespace textsearch::testing {

namespace {

using FindFirstFileExWCall = HANDLE(WINAPI*)(LPCWSTR, FINDEX_INFO_LEVELS, LPVOID, FINDEX_SEARCH_OPS, LPVOID, DWORD);
using CreateFileWCall = HANDLE(WINAPI*)(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);

FindFirstFileExWCall realFindFirstFileExW = nullptr;
CreateFileWCall realCreateFileW = nullptr;
std::atomic<long> refused{0};

bool PastTheWall(LPCWSTR path) {
    if (std::wstring_view(path).starts_with(L"\\\\?\\")) return false;
    // The size the full path needs, its NUL included.
    const DWORD needed = GetFullPathNameW(path, 0, nullptr, nullptr);
    // The size counts the NUL: a full path of 259 characters needs 260 and passes, one of 260
    // needs 261 and is refused. A failed call gives 0 and passes too.
    if (needed <= MAX_PATH) return false;
    refused.fetch_add(1);
    SetLastError(ERROR_PATH_NOT_FOUND);
    return true;
}

HANDLE WINAPI WalledFindFirstFileExW(LPCWSTR pattern, FINDEX_INFO_LEVELS level, LPVOID data, FINDEX_SEARCH_OPS search,
                                     LPVOID filter, DWORD flags) {
    if (PastTheWall(pattern)) return INVALID_HANDLE_VALUE;
    return realFindFirstFileExW(pattern, level, data, search, filter, flags);
}

HANDLE WINAPI WalledCreateFileW(LPCWSTR path, DWORD access, DWORD sharing, LPSECURITY_ATTRIBUTES security,
                                DWORD disposition, DWORD flags, HANDLE model) {
    if (PastTheWall(path)) return INVALID_HANDLE_VALUE;
    return realCreateFileW(path, access, sharing, security, disposition, flags, model);
}

}  // namespace

MaxPathWall::MaxPathWall() {
    void** find = Kernel32ImportSlot("FindFirstFileExW");
    void** create = Kernel32ImportSlot("CreateFileW");
    EXPECT_NE(find, nullptr) << "this program does not import FindFirstFileExW";
    EXPECT_NE(create, nullptr) << "this program does not import CreateFileW";
    // The count starts anew with each wall and stays readable after it is gone.
    refused = 0;
    if (find != nullptr)
        realFindFirstFileExW =
            reinterpret_cast<FindFirstFileExWCall>(SwapImport(find, reinterpret_cast<void*>(&WalledFindFirstFileExW)));
    if (create != nullptr)
        realCreateFileW = reinterpret_cast<CreateFileWCall>(SwapImport(create, reinterpret_cast<void*>(&WalledCreateFileW)));
}

MaxPathWall::~MaxPathWall() {
    // A null address means that import was never swapped, so there is nothing to put back.
    if (realFindFirstFileExW != nullptr)
        SwapImport(Kernel32ImportSlot("FindFirstFileExW"), reinterpret_cast<void*>(realFindFirstFileExW));
    if (realCreateFileW != nullptr) SwapImport(Kernel32ImportSlot("CreateFileW"), reinterpret_cast<void*>(realCreateFileW));
    realFindFirstFileExW = nullptr;
    realCreateFileW = nullptr;
}

long MaxPathWall::Refused() { return refused.load(); }

}  // namespace textsearch::testing
