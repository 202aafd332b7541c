// Folder links for the Windows tests.
#pragma once

#include <string>

namespace textsearch::testing {

// A symbolic link `link` to the folder `target` (both whole paths in UTF-8),
// taken away when the object goes, which must be before the tree it is in
// goes: the standard library would walk through it. Under Wine, whose
// CreateSymbolicLinkW makes nothing, it is a symbolic link of the Unix file
// system beneath, which Wine's programs follow as a folder.
class FolderLink {
public:
    FolderLink(const std::string& link, const std::string& target);
    ~FolderLink();
    FolderLink(const FolderLink&) = delete;
    FolderLink& operator=(const FolderLink&) = delete;

    // False when the system would make no such link.
    bool made() const { return made_; }

private:
    std::wstring link_;
    bool made_ = false;
};

}  // namespace textsearch::testing
