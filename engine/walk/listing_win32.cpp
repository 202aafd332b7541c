// The folder listing on Windows: FindFirstFileW / FindNextFileW / FindClose
// with every entry, hidden and system ones included.
#include <windows.h>

#include "walk/listing.h"

namespace textsearch {

namespace {

void TakeEntry(const WIN32_FIND_DATAW& data, TSearchRec& rec) {
    rec.Attr = static_cast<std::int32_t>(data.dwFileAttributes);
    rec.Name.assign(reinterpret_cast<const char16_t*>(data.cFileName));
}

bool Excluded(const WIN32_FIND_DATAW& data, const TSearchRec& rec) {
    return (static_cast<std::int32_t>(data.dwFileAttributes) & rec.ExcludeAttr) != 0;
}

}  // namespace

bool IsEndOfListing(int code) { return code == ERROR_NO_MORE_FILES || code == ERROR_FILE_NOT_FOUND; }

int FindNext(TSearchRec& rec) {
    if (rec.FindHandle == nullptr) return ERROR_INVALID_HANDLE;
    WIN32_FIND_DATAW data;
    for (;;) {
        if (!FindNextFileW(static_cast<HANDLE>(rec.FindHandle), &data)) return static_cast<int>(GetLastError());
        if (Excluded(data, rec)) continue;
        TakeEntry(data, rec);
        return 0;
    }
}

int FindFirst(const std::u16string& pattern, std::int32_t attr, TSearchRec& rec) {
    FindClose(rec);
    rec.ExcludeAttr = ~attr & (faHidden | faSysFile | faDirectory);
    // The walk cannot tell a folder link that leads back here: the listing
    // ends where the path grows too long for the system.
    rec.Folder = FolderIdentity{};
    WIN32_FIND_DATAW data;
    const HANDLE handle = FindFirstFileW(reinterpret_cast<LPCWSTR>(pattern.c_str()), &data);
    if (handle == INVALID_HANDLE_VALUE) return static_cast<int>(GetLastError());
    rec.FindHandle = handle;
    if (!Excluded(data, rec)) {
        TakeEntry(data, rec);
        return 0;
    }
    const int code = FindNext(rec);
    if (code != 0) FindClose(rec);
    return code;
}

void FindClose(TSearchRec& rec) {
    if (rec.FindHandle != nullptr) {
        ::FindClose(static_cast<HANDLE>(rec.FindHandle));
        rec.FindHandle = nullptr;
    }
}

}  // namespace textsearch
