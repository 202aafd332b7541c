// Puts files out of the page cache, so that reading them waits for the disk
// as on a machine that has not read them yet. Only the files named are
// touched; nothing needs more rights than writing them did.
#pragma once

#include <string>

namespace textsearch::testing {

// Every regular file under `folder` (links not followed) written to the
// disk and dropped from the page cache. True when a read of one of them
// then has to wait for the disk; false where the system cannot drop them
// (a folder in memory, as tmpfs) or has no such files, or on Windows.
bool EvictFromPageCache(const std::string& folder);

}  // namespace textsearch::testing
