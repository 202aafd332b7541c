// Deciding whether a file's text holds the search text.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "byte_search.h"
#include "kmp.h"

namespace textsearch {

class ChunkReader;
struct DecodingChoice;

// The decision by the book: LoadFileText, LowerCase when `ignoreCase`, Pos.
// `searchText` is already lower-cased when `ignoreCase` is set.
bool LiteralFileContains(const std::u16string& path, const std::u16string& searchText, bool useUtf8,
                         bool ignoreCase);

// The same decision for every file, made without building the line list or
// the joined text: the file is read once, a piece at a time, into a buffer
// kept from file to file, and searched in place where its decoding allows.
// Reading stops as soon as nothing further can change the answer. Fails
// exactly where LoadFileText fails. Build one per search.
class TextMatcher {
public:
    static constexpr std::size_t kChunkBytes = std::size_t{1} << 18;

    // `chunkBytes` is the size of the pieces a file is read in.
    TextMatcher(std::u16string searchText, bool useUtf8, bool ignoreCase, std::size_t chunkBytes = kChunkBytes);

    bool IsFor(const std::u16string& searchText, bool useUtf8, bool ignoreCase) const {
        return searchText == searchText_ && useUtf8 == useUtf8_ && ignoreCase == ignoreCase_;
    }

    bool FileContains(const std::u16string& path);

private:
    bool ScanStrictUtf8(ChunkReader& reader, std::size_t filled, std::size_t from);
    bool ScanAnsiCodePage(ChunkReader& reader, std::size_t filled);
    bool ScanUtf16(ChunkReader& reader, std::size_t filled, const DecodingChoice& choice);

    std::u16string searchText_;
    bool useUtf8_;
    bool ignoreCase_;
    std::size_t chunkBytes_;
    // The literal path serves search texts that a line end, a NUL or a lone
    // surrogate makes special; they are rare.
    bool literalOnly_ = false;
    bool asciiNeedle_ = true;
    bool printableNeedle_ = true;  // 0x20-0x7E only
    ByteSearcher utf8Needle_;  // the search text in UTF-8, for byte text
    KmpMatcher unitNeedle_;    // the search text, for decoded text
    // The search text in the code page, when each character has one source.
    int encodedFor_ = 0;
    bool encodedUsable_ = false;
    ByteSearcher encodedNeedle_;
    std::vector<unsigned char> buffer_;
    std::u16string decoded_;
};

}  // namespace textsearch
