#include "max_path_wall.h"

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

// The slot of this program's import table through which its code calls
// `function` of kernel32.dll; null when it imports no such call.
void** ImportSlot(const char* function) {
    auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* headers = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto* library = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         library->Name != 0; ++library) {
        if (_stricmp(reinterpret_cast<const char*>(base + library->Name), "kernel32.dll") != 0) continue;
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + library->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + library->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            const auto* named = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(named->Name), function) == 0)
                return reinterpret_cast<void**>(&slots->u1.Function);
        }
    }
    return nullptr;
}

// Puts `replacement` into the slot and gives back what was there.
void* Swap(void** slot, void* replacement) {
    DWORD protection = 0;
    VirtualProtect(slot, sizeof(void*), PAGE_READWRITE, &protection);
    void* previous = *slot;
    *slot = replacement;
    VirtualProtect(slot, sizeof(void*), protection, &protection);
    FlushInstructionCache(GetCurrentProcess(), slot, sizeof(void*));
    return previous;
}

}  // namespace

MaxPathWall::MaxPathWall() {
    void** find = ImportSlot("FindFirstFileExW");
    void** create = ImportSlot("CreateFileW");
    EXPECT_NE(find, nullptr) << "this program does not import FindFirstFileExW";
    EXPECT_NE(create, nullptr) << "this program does not import CreateFileW";
    refused = 0;
    if (find != nullptr)
        realFindFirstFileExW =
            reinterpret_cast<FindFirstFileExWCall>(Swap(find, reinterpret_cast<void*>(&WalledFindFirstFileExW)));
    if (create != nullptr)
        realCreateFileW = reinterpret_cast<CreateFileWCall>(Swap(create, reinterpret_cast<void*>(&WalledCreateFileW)));
}

MaxPathWall::~MaxPathWall() {
    if (realFindFirstFileExW != nullptr)
        Swap(ImportSlot("FindFirstFileExW"), reinterpret_cast<void*>(realFindFirstFileExW));
    if (realCreateFileW != nullptr) Swap(ImportSlot("CreateFileW"), reinterpret_cast<void*>(realCreateFileW));
    realFindFirstFileExW = nullptr;
    realCreateFileW = nullptr;
}

long MaxPathWall::Refused() { return refused.load(); }

}  // namespace textsearch::testing
