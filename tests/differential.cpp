#include "differential.h"

#include <fstream>

#include "code_page.h"
#include "runtime.h"
#include "test_support.h"
#include "text_match.h"

namespace textsearch::testing {

DifferentialOutcome DecideBothWays(const DifferentialCase& c, const std::string& path) {
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(c.bytes.data(), static_cast<std::streamsize>(c.bytes.size()));
    }
    SetAnsiCodePage(c.codePage);
    const std::u16string text = c.ignoreCase ? LowerCase(c.searchText) : c.searchText;
    const std::u16string file = U16(path);
    TextMatcher matcher(text, c.useUtf8, c.ignoreCase,
                        c.chunkBytes == 0 ? TextMatcher::kChunkBytes : c.chunkBytes);
    return {LiteralFileContains(file, text, c.useUtf8, c.ignoreCase), matcher.FileContains(file)};
}

}  // namespace textsearch::testing
