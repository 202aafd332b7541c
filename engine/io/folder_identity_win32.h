// A folder's identity from what the system says of it.
#pragma once

#include <string_view>

#include "io/folder_identity.h"

namespace textsearch {

// The identity of the folder `folder` (in its long form, ending in the
// separator), whatever links led to it; unknown when it cannot be opened.
FolderIdentity IdentityOf(std::wstring_view folder);

}  // namespace textsearch
