#include "differential.h"

#include <fstream>

#include "textsearch/runtime.h"
#include "test_support.h"
#include "match/text_match.h"

namespace textsearch::testing {

DifferentialOutcome DecideBothWays(const DifferentialCase& c, const std::string& path) {
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(c.bytes.data(), static_cast<std::streamsize>(c.bytes.size()));
    }
    const std::u16string text = c.ignoreCase ? LowerCase(c.searchText) : c.searchText;
    const std::u16string file = U16(path);
    const LargeFiles blocks = c.blockBytes == 0 ? LargeFiles() : LargeFiles{3, 0, c.blockBytes};
    TextMatcher matcher(text, c.useUtf8, c.ignoreCase, c.codePage,
                        c.chunkBytes == 0 ? TextMatcher::kChunkBytes : c.chunkBytes, blocks);
    return {LiteralFileContains(file, text, c.useUtf8, c.ignoreCase, c.codePage), matcher.FileContains(file)};
}

}  // namespace textsearch::testing
