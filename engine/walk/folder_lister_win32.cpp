// Windows lists and opens every folder by its path, in its long form.
#include <windows.h>

#include <string>

#include "io/folder_identity_win32.h"
#include "textsearch/long_path.h"
#include "textsearch/host_path.h"
#include "walk/find_win32.h"
#include "walk/folder_lister.h"
#include "walk/listing.h"

namespace textsearch {

struct FolderLister::Host {};

FolderLister::FolderLister() : host_(std::make_unique<Host>()) {}
FolderLister::~FolderLister() = default;

namespace {

constexpr std::u16string_view kEveryEntry = u"*.*";

bool IsDotOrDotDot(std::u16string_view name) { return name == u"." || name == u".."; }

}  // namespace

FolderListing FolderLister::List(const FolderPlace& place) {
    FolderListing listing;
    std::u16string pattern(place.path);
    pattern += kPathSeparator;
    pattern += kEveryEntry;
    const LongPath longPattern(pattern);
    WIN32_FIND_DATAW data;
    const HANDLE find = FindFirstEntry(longPattern.c_str(), data);
    if (find == INVALID_HANDLE_VALUE) {
        const int code = static_cast<int>(GetLastError());
        // An empty folder is no failure: it gives code 0 and no entries, while other codes reach
        // the caller.
        listing.code = IsEndOfListing(code) ? 0 : code;
        return listing;
    }
    try {
        // The find handle is open from here on, so whatever may throw stays inside the try.
        listing.identity = IdentityOf(FolderOfPattern(longPattern.view(), kEveryEntry.size()));
        do {
            const std::u16string_view name(reinterpret_cast<const char16_t*>(data.cFileName));
            // In a do-while loop, continue jumps to the condition, so FindNextFileW still moves on
            // to the next entry.
            if (IsDotOrDotDot(name)) continue;
            const auto attr = data.dwFileAttributes;
            // Only the directory bit decides the kind, so a plain file goes in as Unknown; a
            // folder that carries the reparse bit is both a Folder and a link.
            listing.Add(name,
                        (attr & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EntryKind::Folder : EntryKind::Unknown,
                        (attr & FILE_ATTRIBUTE_REPARSE_POINT) != 0);
        } while (FindNextFileW(find, &data));
    } catch (...) {
        ::FindClose(find);
        throw;
    }
    // Read before FindClose, which may overwrite the thread's last error. The loop ends normally
    // only when FindNextFileW fails, so this tells why it stopped.
    const int code = static_cast<int>(GetLastError());
    ::FindClose(find);
    listing.code = IsEndOfListing(code) ? 0 : code;
    return listing;
}

// Both calls answer -1 whatever they are given, since no folder handle is kept here.
std::intptr_t FolderLister::Reopen(std::intptr_t, std::u16string_view, const FolderIdentity&) { return -1; }
std::intptr_t FolderLister::ReopenStart(std::u16string_view, const FolderIdentity&) { return -1; }
void FolderLister::CloseFolderHandle(std::intptr_t) {}

}  // namespace textsearch
