// What a code page's decoding lets a search skip, found out once per code
// page by decoding every one- and two-byte sequence.
#pragma once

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
};

const CodePageTraits& TraitsOfCodePage(int codePage);

}  // namespace textsearch
