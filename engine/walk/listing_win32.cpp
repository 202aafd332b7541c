// The folder listing on Windows: FindFirstFileExW / FindNextFileW / FindClose
// with every entry, hidden and system ones included, each folder handed to
// the system in its long form, so that no path limit ends a deep tree.
#include <windows.h>

#include <memory>
#include <string>
#include <string_view>

#include "io/folder_identity_win32.h"
#include "textsearch/long_path.h"
#include "walk/find_win32.h"
#include "walk/listing.h"

namespace textsearch {

namespace {

constexpr std::u16string_view kEveryEntry = u"*.*";

void TakeEntry(const WIN32_FIND_DATAW& data, TSearchRec& rec) {
    rec.Attr = static_cast<std::int32_t>(data.dwFileAttributes);
    rec.Name.assign(reinterpret_cast<const char16_t*>(data.cFileName));
}

bool Excluded(const WIN32_FIND_DATAW& data, const TSearchRec& rec) {
    return (static_cast<std::int32_t>(data.dwFileAttributes) & rec.ExcludeAttr) != 0;
}

}  // namespace

// A search that matches nothing fails with ERROR_FILE_NOT_FOUND, as in an empty drive root, which
// has no dot entries; running out later gives ERROR_NO_MORE_FILES.
bool IsEndOfListing(int code) { return code == ERROR_NO_MORE_FILES || code == ERROR_FILE_NOT_FOUND; }

int OutOfMemoryCode() { return ERROR_NOT_ENOUGH_MEMORY; }

int FindNext(TSearchRec& rec) {
    const auto find = static_cast<HANDLE>(rec.FindHandle);
    if (find == nullptr) return ERROR_INVALID_HANDLE;
    WIN32_FIND_DATAW data;
    for (;;) {
        // On failure the record keeps the entry it held, and the listing stays open until
        // FindClose.
        if (!FindNextFileW(find, &data)) return static_cast<int>(GetLastError());
        if (Excluded(data, rec)) continue;
        TakeEntry(data, rec);
        return 0;
    }
}

int FindFirst(const std::u16string& pattern, std::int32_t attr, TSearchRec& rec) {
    // A record used again gives up its earlier listing first, or that handle would leak.
    FindClose(rec);
    // Holds the bits the caller did not ask for: faAnyFile (0x1FF) contains all three, so the mask
    // is 0 and nothing is left out; an attr of 0 gives 0x16.
    rec.ExcludeAttr = ~attr & (faHidden | faSysFile | faDirectory);
    rec.Folder = FolderIdentity{};
    const LongPath longPattern(pattern);
    WIN32_FIND_DATAW data;
    const HANDLE find = FindFirstEntry(longPattern.c_str(), data);
    // FindHandle is still null here, so INVALID_HANDLE_VALUE never gets into the record and the
    // null tests elsewhere are enough.
    if (find == INVALID_HANDLE_VALUE) return static_cast<int>(GetLastError());
    rec.FindHandle = find;
    // The handle is stored before this step, so FindClose can still release it if the step throws.
    rec.Folder = IdentityOf(FolderOfPattern(longPattern.view(), kEveryEntry.size()));
    if (!Excluded(data, rec)) {
        TakeEntry(data, rec);
        return 0;
    }
    // The first entry was excluded, so the search goes on to one that is not; if none follows, the
    // listing is closed and the code returned.
    const int code = FindNext(rec);
    if (code != 0) FindClose(rec);
    return code;
}

void FindClose(TSearchRec& rec) {
    const auto find = static_cast<HANDLE>(rec.FindHandle);
    if (find == nullptr) return;
    ::FindClose(find);
    rec.FindHandle = nullptr;
}

}  // namespace textsearch
