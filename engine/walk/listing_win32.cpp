// The folder listing on Windows: FindFirstFileW / FindNextFileW / FindClose
// with every entry, hidden and system ones included, each folder handed to
// the system in its long form, so that no path limit ends a deep tree.
#include <windows.h>

#include <cstring>
#include <string>
#include <string_view>

#include "io/long_path_win32.h"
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

// Which folder the listing of `pattern` (in its long form) lists, whatever
// links led to it: the volume and the file id (128 bits where the system
// gives them, as on ReFS; else the 64-bit file index). The folder is the
// pattern without its "*.*", so that its trailing separator keeps a drive's
// root the root. Unknown when the folder cannot be opened for it.
FolderIdentity IdentityOf(std::wstring_view pattern) {
    constexpr std::size_t kEveryEntry = 3;  // "*.*"
    const std::wstring folder(pattern.substr(0, pattern.size() >= kEveryEntry ? pattern.size() - kEveryEntry : 0));
    const HANDLE handle = CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return {};
    FolderIdentity identity;
    FILE_ID_INFO id;
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id)) {
        std::uint64_t halves[2];
        static_assert(sizeof halves == sizeof id.FileId.Identifier);
        std::memcpy(halves, id.FileId.Identifier, sizeof halves);
        identity = FolderIdentity{true, id.VolumeSerialNumber, halves[0], halves[1]};
    } else if (GetFileInformationByHandle(handle, &info)) {
        identity = FolderIdentity{true, info.dwVolumeSerialNumber,
                                  static_cast<std::uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow};
    }
    CloseHandle(handle);
    return identity;
}

}  // namespace

bool IsEndOfListing(int code) { return code == ERROR_NO_MORE_FILES || code == ERROR_FILE_NOT_FOUND; }

int OutOfMemoryCode() { return ERROR_NOT_ENOUGH_MEMORY; }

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
    rec.Folder = FolderIdentity{};
    WIN32_FIND_DATAW data;
    const LongPath longPattern(pattern);
    const HANDLE handle = FindFirstFileW(longPattern.c_str(), &data);
    if (handle == INVALID_HANDLE_VALUE) return static_cast<int>(GetLastError());
    rec.FindHandle = handle;
    rec.Folder = IdentityOf(longPattern.view());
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
