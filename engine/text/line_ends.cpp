/*
 * Copies the runs between line ends in bulk and writes CR LF for each line end. The pieces of one
 * text must go in order through one object, because its flags carry over what the previous piece
 * ended with.
 */
#include "text/line_ends.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace textsearch {

namespace {

// Where the next CR or LF stands, or `count`.
std::size_t NextLineEnd(const unsigned char* bytes, std::size_t count) {
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    for (; i + 16 <= count; i += 16) {
        const __m128i at = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(at, cr), _mm_cmpeq_epi8(at, lf)));
        // Bit i of the mask stands for byte i, so the lowest set bit is the first line end:
        // "ab\r\n" gives binary 1100, hence 2.
        if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    }
#endif
    while (i < count && bytes[i] != '\r' && bytes[i] != '\n') ++i;
    return i;
}

std::size_t NextLineEnd(const char16_t* units, std::size_t count) {
    std::size_t i = 0;
    while (i < count && units[i] != u'\r' && units[i] != u'\n') ++i;
    return i;
}

}  // namespace

template <typename Unit>
std::size_t LineEndNormalizer::Normalize(const Unit* units, std::size_t count, Unit* out) {
    // Returning before the flags are touched lets a CR and its LF still meet across an empty
    // piece.
    if (count == 0) return 0;
    Unit* const start = out;
    std::size_t at = 0;
    // The CR that ended the previous piece was already written as CR LF, so its LF is dropped
    // here: "a\r" then "\nb" gives "a\r\n" then "b".
    if (afterCr_ && units[0] == '\n') at = 1;
    afterCr_ = false;
    while (at < count) {
        const std::size_t run = NextLineEnd(units + at, count - at);
        std::memcpy(out, units + at, run * sizeof(Unit));
        out += run;
        at += run;
        if (at == count) break;
        *out++ = '\r';
        *out++ = '\n';
        if (units[at] == '\r') {
            if (at + 1 == count) afterCr_ = true;
            else if (units[at + 1] == '\n') ++at;
        }
        ++at;
    }
    textSeen_ = true;
    // Judged by the input, not the output: a piece holding only a dropped LF writes nothing yet
    // ends in a line end.
    endsInLineEnd_ = units[count - 1] == '\r' || units[count - 1] == '\n';
    return static_cast<std::size_t>(out - start);
}

template std::size_t LineEndNormalizer::Normalize(const unsigned char*, std::size_t, unsigned char*);
template std::size_t LineEndNormalizer::Normalize(const char16_t*, std::size_t, char16_t*);

}  // namespace textsearch
