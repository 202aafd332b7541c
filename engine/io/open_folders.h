// The folders a walk has open, from its start down to the folder being
// listed. Listing and opening files through it lets each folder and file of
// the walk open relative to its parent's handle, so that paths of any length
// and trees of any depth work and a file's path is not walked again. One
// object serves one walk on one thread: the walk's listings and the opening
// of the files it hands on. Where the host gains nothing from it (Windows),
// it holds nothing, and everything opens by its path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace textsearch {

class DescriptorBudget;

// A handle of one folder of a walk, through which other threads open its
// entries after the walk has gone on: a lookup of the entry's name alone,
// where opening by the whole path looks up every folder on the way again
// once the kernel's cache of them has expired (on a share, a round trip
// each). Closed, and its descriptor given back to the budget, when the
// last holder lets it go.
class SharedFolder {
public:
    // `borrowed`: a folder opened again, its descriptor borrowed from the
    // budget (BorrowFolder) rather than taken as a shared folder's.
    SharedFolder(std::intptr_t handle, DescriptorBudget& budget, bool borrowed = false)
        : handle_(handle), budget_(budget), borrowed_(borrowed) {}
    ~SharedFolder();
    SharedFolder(const SharedFolder&) = delete;
    SharedFolder& operator=(const SharedFolder&) = delete;

    std::intptr_t Handle() const { return handle_; }

private:
    std::intptr_t handle_;
    DescriptorBudget& budget_;
    bool borrowed_;
};

// What a listed entry is, as far as the listing could tell without opening
// it. KernelsFile: an entry of a folder on the kernel's own file systems,
// whatever it looks like; it is opened as an Unknown one is, and its text is
// what its reads deliver, whatever its status says of its size (the kernel
// makes the text up as it is read, and gives such files a size of 0, or of
// a page).
enum class EntryKind : std::uint8_t { Unknown, Folder, RegularFile, Special, KernelsFile };

class OpenFolders {
public:
    // At most `heldFolders` folders (one at least) keep a handle at once.
    explicit OpenFolders(std::size_t heldFolders = 32);
    ~OpenFolders();
    OpenFolders(const OpenFolders&) = delete;
    OpenFolders& operator=(const OpenFolders&) = delete;

    // What the listing knows of `path` when it names an entry of the folder
    // being listed and only this user or the administrator can change what
    // the folder holds; Unknown otherwise, and on hosts whose listings do
    // not say. Only an entry known to be a regular file opens at once;
    // every other is looked at first through a handle that cannot read.
    EntryKind KnownKind(std::u16string_view path);

    // The walk's own text of the entry of the folder being listed that it is
    // at, handed on next. Until the walk moves on, a `path` given to the
    // calls here as this very text (the same characters at the same place)
    // is taken for that entry without its folder part being compared, which
    // would cost the length of the path for each entry of a deep tree.
    void AtEntry(std::u16string_view path);

    // True where files open relative to a handle of their folder, which
    // other threads may share (SharedFolder); false where everything opens
    // by its path (Windows).
    static bool SharesFolders();

    // The host's part, which only the host's listing and file reading see.
    class Chain;
    Chain& chain() { return *chain_; }

private:
    std::unique_ptr<Chain> chain_;
};

}  // namespace textsearch
