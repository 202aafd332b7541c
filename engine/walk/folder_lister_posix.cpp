/*
 * Opens a folder, judges whether it may be entered, reads its entries and hands the open
 * descriptor on. A start is judged by its path, a subfolder by its parent's listing, so the parent
 * must be listed first and its standing passes down the tree. One trust object serves all the List
 * calls of a lister. The reopening functions pass on an identity for the opened folder to be
 * checked against.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "io/folder_chain_posix.h"
#include "io/folder_identity_posix.h"
#include "io/folder_trust_posix.h"
#include "textsearch/host_path.h"
#include "walk/entries_posix.h"
#include "walk/folder_lister.h"
#include "walk/listing.h"

namespace textsearch {

struct FolderLister::Host {
    FolderTrust trust;
};

FolderLister::FolderLister() : host_(std::make_unique<Host>()) {}
FolderLister::~FolderLister() = default;

namespace {

std::u16string FolderText(std::u16string_view path) {
    std::u16string text(path);
    // An empty path becomes the separator alone, which is the root.
    text += kPathSeparator;
    return text;
}

// Fills `listing` with what the folder open as `fd` is and holds; the
// descriptor stays the caller's.
void Describe(FolderTrust& trust, const FolderPlace& place, int fd, FolderListing& listing) {
    struct stat facts;
    const bool known = fstat(fd, &facts) == 0;
    if (known) listing.identity = IdentityOf(facts);
    // A failed fstat does not end the listing: the identity stays unset and the judging gets a
    // null status.
    const struct stat* const status = known ? &facts : nullptr;
    FolderStanding standing;
    if (place.parent == nullptr) {
        standing = trust.JudgeStart(fd, status, FolderText(place.path));
    } else {
        const FolderStanding parentStanding{place.parent->ownersKept, place.parent->othersCanChange,
                                            place.parent->kernelsOwn};
        standing = trust.JudgeSubfolder(fd, status, parentStanding, place.parent->identity, place.link);
    }
    listing.ownersKept = standing.ownersKept;
    listing.othersCanChange = standing.othersCanChange;
    listing.kernelsOwn = standing.kernelsOwn;
    // Tested after the standing is copied, so the listing tells it even for a folder that is not
    // entered.
    if (!standing.entered) {
        listing.code = 0;  // not entered: as if empty
        return;
    }
    const int end = ReadListedEntries(fd, listing.names, listing.entries, standing.kernelsOwn);
    // The end marker is -1, which would pass for a failure in `code`.
    listing.code = end == kEndOfEntries ? 0 : end;
}

}  // namespace

FolderListing FolderLister::List(const FolderPlace& place) {
    FolderListing listing;
    const bool start = place.parent == nullptr;
    const int fd = !start && place.parentHandle >= 0
                       ? OpenFolderAt(static_cast<int>(place.parentHandle), HostBytesFromText(place.name).c_str())
                       : OpenFolderByPath(FolderText(place.path));
    if (fd < 0) {
        listing.code = errno;
        return listing;
    }
    // Growing the names or entries can throw, and a bare descriptor is not closed by unwinding.
    try {
        Describe(host_->trust, place, fd, listing);
    } catch (...) {
        close(fd);  // out of memory before the caller took it
        throw;
    }
    // Set even when the reading broke off or the folder was not entered, so the caller has a
    // descriptor to close then too.
    listing.handle = fd;
    return listing;
}

std::intptr_t FolderLister::Reopen(std::intptr_t parent, std::u16string_view name, const FolderIdentity& identity) {
    if (parent < 0) return -1;
    return OpenFolderHandleChecked(static_cast<int>(parent), HostBytesFromText(name).c_str(), identity);
}

std::intptr_t FolderLister::ReopenStart(std::u16string_view path, const FolderIdentity& identity) {
    return OpenFolderHandleByPathChecked(FolderText(path), identity);
}

void FolderLister::CloseFolderHandle(std::intptr_t handle) {
    // Accepts the -1 of a listing without a handle and does nothing.
    if (handle >= 0) close(static_cast<int>(handle));
}

}  // namespace textsearch
