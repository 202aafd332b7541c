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

// What a listed entry is, as far as the listing could tell without opening it.
enum class EntryKind : std::uint8_t { Unknown, Folder, RegularFile, Special };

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

    // True when `path` opens by its path alone, from any thread: it is
    // within the host's limit for a path.
    static bool OpensByPath(std::u16string_view path);

    // The host's part, which only the host's listing and file reading see.
    class Chain;
    Chain& chain() { return *chain_; }

private:
    std::unique_ptr<Chain> chain_;
};

}  // namespace textsearch
