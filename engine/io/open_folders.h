// The folders a walk has open, from its start down to the folder being
// listed. Listing and opening files through it lets each folder and file of
// the walk open relative to its parent's handle, so that paths of any length
// and trees of any depth work and a file's path is not walked again. One
// object serves one walk on one thread: the walk's listings and the opening
// of the files it hands on. Where the host gains nothing from it (Windows),
// it holds nothing, and everything opens by its path.
#pragma once

#include <memory>

namespace textsearch {

class OpenFolders {
public:
    OpenFolders();
    ~OpenFolders();
    OpenFolders(const OpenFolders&) = delete;
    OpenFolders& operator=(const OpenFolders&) = delete;

    // The host's part, which only the host's listing and file reading see.
    class Chain;
    Chain& chain() { return *chain_; }

private:
    std::unique_ptr<Chain> chain_;
};

}  // namespace textsearch
