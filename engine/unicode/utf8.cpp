/*
 * Measures, decodes and encodes UTF-8. The measuring walk skips ASCII runs and common three-byte
 * sequences by itself and leaves the rest to the one-sequence decoder, whose verdict fixes where
 * the well-formed part ends. The decoder reports failure as length 0, so a caller must test for
 * that before advancing, or it would stay in place for ever. The functions share no state.
 */
#include "unicode/utf8.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace textsearch {

// Taken 64 bytes at a time where the processor allows.
std::size_t AsciiRunLength(const unsigned char* p, std::size_t n) {
    std::size_t i = 0;
#if defined(__SSE2__)
    for (; i + 64 <= n; i += 64) {
        const auto* at = reinterpret_cast<const __m128i*>(p + i);
        const __m128i any = _mm_or_si128(_mm_or_si128(_mm_loadu_si128(at), _mm_loadu_si128(at + 1)),
                                         _mm_or_si128(_mm_loadu_si128(at + 2), _mm_loadu_si128(at + 3)));
        // The top bits of 64 bytes are merged, so a hit tells only that the block holds a byte
        // above 0x7F; the shorter loops below find where.
        if (_mm_movemask_epi8(any) != 0) break;
    }
#endif
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        // Copying allows any alignment, and the mask is the same in each byte, so byte order does
        // not matter.
        std::memcpy(&word, p + i, 8);
        if ((word & 0x8080808080808080ULL) != 0) break;
    }
    while (i < n && p[i] < 0x80) ++i;
    return i;
}

std::size_t WellFormedUtf8Length(const unsigned char* p, std::size_t n) {
    std::size_t i = AsciiRunLength(p, n);
    while (i < n) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            // Text in other scripts has single ASCII bytes between letters.
            if (i + 1 < n && p[i + 1] >= 0x80) {
                // The run is known to be one byte long here, which spares the call.
                ++i;
                continue;
            }
            i += AsciiRunLength(p + i, n - i);
            continue;
        }
        // The three-byte leads whose second byte is any continuation byte:
        // most of CJK and the rest of the basic plane.
        if (((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF) && i + 2 < n &&
            (p[i + 1] & 0xC0) == 0x80 && (p[i + 2] & 0xC0) == 0x80) {
            // E0 and ED are not taken here because their second byte has a narrower range; a
            // sequence cut off by the end fails the bounds test and goes to the decoder too.
            i += 3;
            continue;
        }
        char32_t cp;
        const std::size_t length = DecodeUtf8Sequence(p + i, n - i, cp);
        if (length == 0) return i;
        i += length;
    }
    return n;
}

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
    // The bounds for the second byte; four lead bytes narrow them below.
    unsigned char lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        // E0 80 80 would be an overlong form of U+0000.
        if (b0 == 0xE0) lo = 0xA0;
        // ED A0 80 would be the surrogate U+D800.
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        if (b0 == 0xF0) lo = 0x90;
        // F4 90 80 80 would be U+110000, one past the last code point.
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        // A continuation byte, C0, C1 or anything from F5 up cannot start a sequence.
        return 0;
    }
    if (n < len) return 0;
    if (p[1] < lo || p[1] > hi) return 0;
    for (std::size_t k = 2; k < len; ++k) {
        if ((p[k] & 0xC0) != 0x80) return 0;
    }
    switch (len) {
        case 2: cp = (char32_t(b0 & 0x1F) << 6) | (p[1] & 0x3F); break;
        // E2 82 AC gives 0x2000 | 0x80 | 0x2C = U+20AC.
        case 3: cp = (char32_t(b0 & 0x0F) << 12) | (char32_t(p[1] & 0x3F) << 6) | (p[2] & 0x3F); break;
        default:
            cp = (char32_t(b0 & 0x07) << 18) | (char32_t(p[1] & 0x3F) << 12) |
                 (char32_t(p[2] & 0x3F) << 6) | (p[3] & 0x3F);
    }
    return len;
}

// Takes any value unchecked: 0xD800 is written as ED A0 80, which the decoder above refuses.
void AppendUtf8(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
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
