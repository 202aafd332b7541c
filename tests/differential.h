// Shared by the differential test and the fuzz target: one case decided by
// the fast matcher and by the literal path, on the same file.
#pragma once

#include <cstddef>
#include <string>

namespace textsearch::testing {

struct DifferentialCase {
    std::string bytes;
    std::u16string searchText;  // as typed; folded here when ignoreCase
    bool useUtf8;
    bool ignoreCase;
    int codePage;
    std::size_t chunkBytes = 0;  // pieces the fast matcher reads; 0 for its own
    std::size_t blockBytes = 0;  // blocks that three threads search at once, for a file of any size; 0: none
};

struct DifferentialOutcome {
    bool literal;
    bool fast;
};

// Writes the bytes to `path` and decides the case both ways.
DifferentialOutcome DecideBothWays(const DifferentialCase& c, const std::string& path);

}  // namespace textsearch::testing
