// A folder's identity and state from what the kernel says of it.
#pragma once

#include <sys/stat.h>

#include "io/folder_state.h"

namespace textsearch {

FolderIdentity IdentityOf(const struct stat& folder);
// Unknown when the folder's status cannot be read.
FolderIdentity IdentityOf(int fd);

// The state of a folder as `folder` says it is now, not settled, seen now.
// Whether its times are the kernel's own is for the caller to say: the walk
// knows it from the folders above (OpenFolders::Chain::KernelKeepsOwnersOf)
// without asking the file system, which on a share is a request.
FolderState StateOf(const struct stat& folder);

// The state of the folder open as `fd`, about to be listed: settled when
// its times were old enough at this moment. Identity unknown (and so never
// current) when its status cannot be read.
FolderState StateBeforeListing(int fd);

}  // namespace textsearch
