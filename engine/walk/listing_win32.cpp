// The folder listing on Windows: FindFirstFileW / FindNextFileW / FindClose
// with every entry, hidden and system ones included, each folder handed to
// the system in its long form, so that no path limit ends a deep tree.
#include <windows.h>

#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "io/long_path_win32.h"
#include "walk/listing.h"
#include "walk/listings_ahead.h"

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

// A folder's entries read whole, and the folder they are of.
struct ListingRead {
    struct Entry {
        std::size_t nameAt;  // of the name, NUL-terminated, in the names
        std::int32_t attr;
    };
    std::u16string names;
    std::vector<Entry> entries;
    FolderIdentity identity;
};

void ListingReadDeleter::operator()(ListingRead* listing) const noexcept { delete listing; }

ReadAheadListing ReadListingAhead(std::u16string_view folderText, std::vector<std::u16string>& subfolderNames,
                                  std::size_t& bytes) {
    std::u16string pattern(folderText);
    pattern += kEveryEntry;
    const LongPath longPattern(pattern);
    WIN32_FIND_DATAW data;
    const HANDLE handle = FindFirstFileW(longPattern.c_str(), &data);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    ReadAheadListing read;
    try {
        read.reset(new ListingRead);
        do {
            const auto* name = reinterpret_cast<const char16_t*>(data.cFileName);
            read->entries.push_back(
                ListingRead::Entry{read->names.size(), static_cast<std::int32_t>(data.dwFileAttributes)});
            read->names.append(name);
            read->names.push_back(u'\0');
        } while (FindNextFileW(handle, &data));
    } catch (...) {
        ::FindClose(handle);
        throw;
    }
    const DWORD code = GetLastError();
    ::FindClose(handle);
    if (code != ERROR_NO_MORE_FILES) return nullptr;  // the walk meets the failure in its turn
    read->identity = IdentityOf(longPattern.view());
    if (!read->identity.known) return nullptr;
    for (const ListingRead::Entry& entry : read->entries) {
        // A link or junction may lead anywhere: the walk decides on those.
        if ((entry.attr & FILE_ATTRIBUTE_DIRECTORY) == 0 || (entry.attr & FILE_ATTRIBUTE_REPARSE_POINT) != 0) continue;
        const std::u16string_view name(read->names.c_str() + entry.nameAt);
        if (name == u"." || name == u"..") continue;
        subfolderNames.emplace_back(name);
    }
    bytes += sizeof(ListingRead) + read->names.capacity() * sizeof(char16_t) +
             read->entries.capacity() * sizeof(ListingRead::Entry);
    return read;
}

namespace {

// A listing open as a find handle of the system's, or as entries read whole.
struct OpenListing {
    HANDLE find = INVALID_HANDLE_VALUE;
    ReadAheadListing read;
    std::size_t next = 0;
};

// Once folders are read ahead, a folder is listed whole: the listing read
// ahead of this very folder when there is one, else read here and its
// subfolders announced. Null when it cannot be read whole; the find handle
// then meets the failure.
ReadAheadListing WholeListing(ListingsAhead& ahead, std::u16string_view folderText, const LongPath& longPattern) {
    if (ReadAheadListing ready = ahead.Take(folderText)) {
        const FolderIdentity identity = IdentityOf(longPattern.view());
        if (identity.known && identity == ready->identity) return ready;
    }
    std::vector<std::u16string> subfolderNames;
    std::size_t bytes = 0;
    ReadAheadListing read = ReadListingAhead(folderText, subfolderNames, bytes);
    if (read != nullptr) ahead.Announce(folderText, subfolderNames);
    return read;
}

int NextReadEntry(OpenListing& listing, TSearchRec& rec) {
    const ListingRead& read = *listing.read;
    while (listing.next < read.entries.size()) {
        const ListingRead::Entry& entry = read.entries[listing.next++];
        if ((entry.attr & rec.ExcludeAttr) != 0) continue;
        rec.Attr = entry.attr;
        rec.Name.assign(read.names.c_str() + entry.nameAt);
        return 0;
    }
    return ERROR_NO_MORE_FILES;
}

}  // namespace

bool IsEndOfListing(int code) { return code == ERROR_NO_MORE_FILES || code == ERROR_FILE_NOT_FOUND; }

int OutOfMemoryCode() { return ERROR_NOT_ENOUGH_MEMORY; }

int FindNext(TSearchRec& rec) {
    auto* listing = static_cast<OpenListing*>(rec.FindHandle);
    if (listing == nullptr) return ERROR_INVALID_HANDLE;
    if (listing->read != nullptr) return NextReadEntry(*listing, rec);
    WIN32_FIND_DATAW data;
    for (;;) {
        if (!FindNextFileW(listing->find, &data)) return static_cast<int>(GetLastError());
        if (Excluded(data, rec)) continue;
        TakeEntry(data, rec);
        return 0;
    }
}

int FindFirst(const std::u16string& pattern, std::int32_t attr, TSearchRec& rec) {
    FindClose(rec);
    rec.ExcludeAttr = ~attr & (faHidden | faSysFile | faDirectory);
    rec.Folder = FolderIdentity{};
    const LongPath longPattern(pattern);
    auto listing = std::make_unique<OpenListing>();
    if (rec.Ahead != nullptr && rec.Ahead->Begun() && std::u16string_view(pattern).ends_with(kEveryEntry)) {
        const std::u16string_view folderText(pattern.data(), pattern.size() - kEveryEntry.size());
        listing->read = WholeListing(*rec.Ahead, folderText, longPattern);
        if (listing->read != nullptr) {
            rec.Folder = listing->read->identity;
            rec.FindHandle = listing.release();
            const int code = FindNext(rec);
            if (code != 0) FindClose(rec);
            return code;
        }
    }
    WIN32_FIND_DATAW data;
    const HANDLE handle = FindFirstFileW(longPattern.c_str(), &data);
    if (handle == INVALID_HANDLE_VALUE) return static_cast<int>(GetLastError());
    listing->find = handle;
    rec.FindHandle = listing.release();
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
    auto* listing = static_cast<OpenListing*>(rec.FindHandle);
    if (listing == nullptr) return;
    if (listing->find != INVALID_HANDLE_VALUE) ::FindClose(listing->find);
    delete listing;
    rec.FindHandle = nullptr;
}

}  // namespace textsearch
