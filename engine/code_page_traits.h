// What a code page's decoding lets a search skip, found out once per code
// page by decoding every one- and two-byte sequence.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace textsearch {

struct CodePageTraits {
    // Every byte below 0x80 reads as itself, so ASCII text needs no decoding.
    bool keepsAscii = false;
    // Every printable ASCII character (0x20-0x7E) in any decoded text comes
    // from a byte of its own value, alone: text that holds a printable ASCII
    // string has those bytes side by side.
    bool printableAsciiFromOwnByte = false;
    // Moreover no byte joins its neighbours: each byte reads as one
    // character whatever surrounds it, so printable ASCII is found in the
    // bytes exactly.
    bool singleByte = false;
    // For each UTF-16 unit, the one byte sequence that reads as it, packed
    // as (length << 16 | bytes); kNoSource or kManySources otherwise.
    std::vector<std::uint32_t> sourceOfUnit;
    static constexpr std::uint32_t kNoSource = 0;
    static constexpr std::uint32_t kManySources = 0xFFFFFFFF;
};

const CodePageTraits& TraitsOfCodePage(int codePage);

// The bytes of `text` in the code page when every one of its characters
// comes from one byte sequence only, so that any decoded text holding `text`
// has these bytes side by side. False when some character has no such
// single source.
bool EncodeFromUniqueSources(const CodePageTraits& traits, std::u16string_view text, std::string& bytes);

}  // namespace textsearch
