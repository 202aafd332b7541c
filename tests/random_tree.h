// Random trees for holding the search on several threads to the walk alone.
#pragma once

#include <random>

#include "test_support.h"

namespace textsearch::testing {

// About `files` files under `tree`, in random folders (from 60 files on,
// some in a chain of 24 folders, one below the other), each holding the
// word "needle" in one of the decodings (UTF-8 with and without a mark,
// UTF-16 both ways, the code page, in capitals) or not at all, a few of
// them large (read in many pieces); where the host has them, a dangling
// link, a named pipe, a link back up, a link across, and a name that is
// not UTF-8.
void MakeRandomTree(const TempFolder& tree, std::mt19937& random, int files);

}  // namespace textsearch::testing
