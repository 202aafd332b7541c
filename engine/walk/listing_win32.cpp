// The folder listing on Windows: FindFirstFileExW / FindNextFileW / FindClose
// with every entry, hidden and system ones included, each folder handed to
// the system in its long form, so that no path limit ends a deep tree.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "io/folder_state_win32.h"
#include "textsearch/long_path.h"
#include "walk/listing.h"
#include "walk/listings_ahead.h"

namespace textsearch {

namespace {

constexpr std::u16string_view kEveryEntry = u"*.*";

void TakeEntry(const WIN32_FIND_DATAW& data, TSearchRec& rec) {
    rec.Attr = static_cast<std::int32_t>(data.dwFileAttributes);
    rec.Name.assign(reinterpret_cast<const char16_t*>(data.cFileName));
}

// The listing's first entry: no short names asked for, and large fetches,
// which on a share take fewer round trips.
HANDLE FindFirstEntry(const wchar_t* pattern, WIN32_FIND_DATAW& data) {
    return FindFirstFileExW(pattern, FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                            FIND_FIRST_EX_LARGE_FETCH);
}

bool Excluded(const WIN32_FIND_DATAW& data, const TSearchRec& rec) {
    return (static_cast<std::int32_t>(data.dwFileAttributes) & rec.ExcludeAttr) != 0;
}

// The folder a pattern (in its long form) lists: the pattern without its
// "*.*", so that its trailing separator keeps a drive's root the root.
std::wstring_view FolderOf(std::wstring_view pattern) {
    return pattern.substr(0, pattern.size() >= kEveryEntry.size() ? pattern.size() - kEveryEntry.size() : 0);
}

bool IsDotOrDotDot(std::u16string_view name) { return name == u"." || name == u".."; }

// A link or junction may lead anywhere: the walk decides on those.
bool IsSubfolder(std::int32_t attr, std::u16string_view name) {
    return (attr & FILE_ATTRIBUTE_DIRECTORY) != 0 && (attr & FILE_ATTRIBUTE_REPARSE_POINT) == 0 &&
           !IsDotOrDotDot(name);
}

// One folder's entries read whole, never changed once read.
struct Entries final : Subfolders {
    struct Entry {
        std::size_t nameAt;  // of the name, NUL-terminated, in the names
        std::int32_t attr;
    };
    std::u16string names;
    std::vector<Entry> entries;
    std::size_t subfolders = 0;
    // How far the walk's listing of these entries has come, for reading
    // ahead to go on from there.
    mutable std::atomic<std::size_t> walkedTo{0};

    std::size_t Count() const override { return subfolders; }

    bool Next(std::size_t& at, std::u16string& name) const override {
        at = std::max(at, walkedTo.load(std::memory_order_relaxed));
        while (at < entries.size()) {
            const Entry& entry = entries[at++];
            const std::u16string_view entryName(names.c_str() + entry.nameAt);
            if (!IsSubfolder(entry.attr, entryName)) continue;
            name += entryName;
            return true;
        }
        return false;
    }
};

}  // namespace

// A folder's entries read whole, and the folder's state before they were.
struct ListingRead {
    std::shared_ptr<const Entries> read;
    FolderState state;
};

void ListingReadDeleter::operator()(ListingRead* listing) const noexcept { delete listing; }

const FolderState& StateBeforeReading(const ListingRead& listing) { return listing.state; }

std::shared_ptr<const Subfolders> SubfoldersOf(const ListingRead& listing) { return listing.read; }

ReadAheadListing ReadListingAhead(std::u16string_view folderText, std::size_t& bytes) {
    std::u16string pattern(folderText);
    pattern += kEveryEntry;
    const LongPath longPattern(pattern);
    ReadAheadListing ready(new ListingRead);
    ready->state = StateBeforeListing(FolderOf(longPattern.view()));
    if (!ready->state.identity.known) return nullptr;
    WIN32_FIND_DATAW data;
    const HANDLE handle = FindFirstEntry(longPattern.c_str(), data);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    auto read = std::make_shared<Entries>();
    try {
        do {
            const auto* name = reinterpret_cast<const char16_t*>(data.cFileName);
            const auto attr = static_cast<std::int32_t>(data.dwFileAttributes);
            read->entries.push_back(Entries::Entry{read->names.size(), attr});
            read->names.append(name);
            read->names.push_back(u'\0');
            if (IsSubfolder(attr, name)) ++read->subfolders;
        } while (FindNextFileW(handle, &data));
    } catch (...) {
        ::FindClose(handle);
        throw;
    }
    const DWORD code = GetLastError();
    ::FindClose(handle);
    if (code != ERROR_NO_MORE_FILES) return nullptr;  // the walk meets the failure in its turn
    bytes += sizeof(ListingRead) + sizeof(Entries) + read->names.capacity() * sizeof(char16_t) +
             read->entries.capacity() * sizeof(Entries::Entry);
    ready->read = std::move(read);
    return ready;
}

namespace {

// A listing open as a find handle of the system's, or as entries read whole.
struct OpenListing {
    HANDLE find = INVALID_HANDLE_VALUE;
    std::shared_ptr<const Entries> read;
    std::size_t next = 0;
};

// Once folders are read ahead, a folder is listed whole: the listing read
// ahead of this very folder when it is still current, else read here and
// its subfolders announced. Null when it cannot be read whole; the find
// handle then meets the failure.
ReadAheadListing WholeListing(ListingsAhead& ahead, std::u16string_view folderText, const LongPath& longPattern) {
    // The folder's state is asked only when a listing of it is held: on a
    // share each asking is a request of its own.
    if (ahead.Holds(folderText)) {
        if (ReadAheadListing ready = ahead.Take(folderText, StateOf(FolderOf(longPattern.view())))) return ready;
    }
    std::size_t bytes = 0;
    ReadAheadListing read = ReadListingAhead(folderText, bytes);
    if (read != nullptr) ahead.Announce(folderText, read->read);
    return read;
}

int NextReadEntry(OpenListing& listing, TSearchRec& rec) {
    const Entries& read = *listing.read;
    while (listing.next < read.entries.size()) {
        const Entries::Entry& entry = read.entries[listing.next++];
        if ((entry.attr & rec.ExcludeAttr) != 0) continue;
        read.walkedTo.store(listing.next, std::memory_order_relaxed);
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
        if (ReadAheadListing whole = WholeListing(*rec.Ahead, folderText, longPattern)) {
            rec.Folder = whole->state.identity;
            listing->read = std::move(whole->read);
            rec.FindHandle = listing.release();
            const int code = FindNext(rec);
            if (code != 0) FindClose(rec);
            return code;
        }
    }
    WIN32_FIND_DATAW data;
    const HANDLE handle = FindFirstEntry(longPattern.c_str(), data);
    if (handle == INVALID_HANDLE_VALUE) return static_cast<int>(GetLastError());
    listing->find = handle;
    rec.FindHandle = listing.release();
    rec.Folder = IdentityOf(FolderOf(longPattern.view()));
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
