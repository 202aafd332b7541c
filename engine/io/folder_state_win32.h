// A folder's identity and state from what the system says of it.
#pragma once

#include <string_view>

#include "io/folder_state.h"

namespace textsearch {

// The identity of the folder `folder` (in its long form, ending in the
// separator), whatever links led to it; unknown when it cannot be opened.
FolderIdentity IdentityOf(std::wstring_view folder);

// The state of the folder `folder` (in its long form, ending in the
// separator so that a drive's root stays the root), not settled. Identity
// unknown when the folder cannot be opened for it.
FolderState StateOf(std::wstring_view folder);

// The same for a folder about to be listed: settled when its times were old
// enough at this moment, with whether its times are the system's own word.
// Only NTFS and ReFS set a folder's times whenever its entries change (FAT
// and exFAT leave them), and on a share (a UNC path or a mapped drive) the
// times are a server's, whatever its file system, as its client keeps them:
// elsewhere the times cannot tell.
FolderState StateBeforeListing(std::wstring_view folder);

}  // namespace textsearch
