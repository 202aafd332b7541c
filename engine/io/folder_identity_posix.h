// A folder's identity from what the kernel says of it.
#pragma once

#include <sys/stat.h>

#include "io/folder_identity.h"

namespace textsearch {

FolderIdentity IdentityOf(const struct stat& folder);
// Unknown when the folder's status cannot be read.
FolderIdentity IdentityOf(int fd);

}  // namespace textsearch
