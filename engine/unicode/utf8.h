// UTF-8 primitives shared by the strict file decoding and the host name
// conversion.
#pragma once

#include <cstddef>
#include <string>

namespace textsearch {

// Decodes one well-formed UTF-8 sequence (shortest form, no surrogates, at
// most U+10FFFF) at the start of `p`. Returns its length in bytes and sets
// `cp`, or returns 0 when the bytes there are not a well-formed sequence.
std::size_t DecodeUtf8Sequence(const unsigned char* p, std::size_t n, char32_t& cp);

// Length of the run of bytes below 0x80 at the start of `p`.
std::size_t AsciiRunLength(const unsigned char* p, std::size_t n);

// Length of the longest start of `p` made of whole well-formed sequences:
// `n` when all of it is well-formed UTF-8, else where the first sequence
// that is ill-formed, or cut off by the end, begins.
std::size_t WellFormedUtf8Length(const unsigned char* p, std::size_t n);

// Appends `cp` as one code unit, or as a surrogate pair above U+FFFF.
inline void AppendUtf16(char32_t cp, std::u16string& out) {
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

// Appends `cp` in UTF-8; a lone surrogate gets its three-byte form.
void AppendUtf8(char32_t cp, std::string& out);

}  // namespace textsearch
