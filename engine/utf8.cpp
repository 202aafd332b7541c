/*
 * Turns the sequence at the start of a buffer into a code point, and a code point into bytes. The
 * decoder checks the whole sequence before it combines the bits, so `cp` is left untouched on
 * failure. The encoder checks nothing and picks the length by size alone.
 */
#include "utf8.h"

namespace textsearch {

std::size_t DecodeUtf8Sequence(const unsigned char* p, std::size_t n, char32_t& cp) {
    if (n == 0) return 0;
    const unsigned char b0 = p[0];
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    // Second-byte ranges follow the table of well-formed byte sequences: they
    // exclude overlong forms, surrogates and values above U+10FFFF.
    std::size_t len;
    unsigned char lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    // Comes before the first read past p[0], so a sequence cut off by the end gives 0 like an
    // ill-formed one.
    if (n < len) return 0;
    if (p[1] < lo || p[1] > hi) return 0;
    // Starts at 2 because the range test has already shown p[1] to be a continuation byte.
    for (std::size_t k = 2; k < len; ++k) {
        if ((p[k] & 0xC0) != 0x80) return 0;
    }
    switch (len) {
        case 2: cp = (char32_t(b0 & 0x1F) << 6) | (p[1] & 0x3F); break;
        case 3: cp = (char32_t(b0 & 0x0F) << 12) | (char32_t(p[1] & 0x3F) << 6) | (p[2] & 0x3F); break;
        default:
            // F0 9F 98 80 gives (0x1F << 12) | (0x18 << 6) = U+1F600.
            cp = (char32_t(b0 & 0x07) << 18) | (char32_t(p[1] & 0x3F) << 12) |
                 (char32_t(p[2] & 0x3F) << 6) | (p[3] & 0x3F);
    }
    return len;
}

void AppendUtf8(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        // U+00E9 becomes C3 A9: 0xE9 >> 6 is 3, and the low six bits are 0x29.
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace textsearch
