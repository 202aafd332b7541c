/*
 * Learns how a code page behaves by decoding each single byte and each pair of bytes, and keeps
 * the answers for later calls. TraitsOfCodePage runs that examination on the first request for a
 * page. CodePageCut then uses the pair tables to split a buffer between characters, and
 * EncodeFromUniqueSources uses the reverse table to turn text back into bytes. The plain ASCII
 * check needs no traits.
 */
#include "text/code_page_traits.h"

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "text/decoding.h"
#include "textsearch/code_page.h"
#include "textsearch/errors.h"

namespace textsearch {

namespace {

bool IsPrintableAscii(char16_t c) { return c >= 0x20 && c <= 0x7E; }

std::unique_ptr<const CodePageTraits> Examine(int codePage) {
    auto examined = std::make_unique<CodePageTraits>();
    CodePageTraits& traits = *examined;
    Decoder decoder(codePage);
    std::u16string out;
    traits.keepsAscii = KeepsAscii(decoder);

    bool ownByte = true;
    bool everyByteAlone = true;
    auto& sources = traits.sourceOfUnit;
    sources.assign(0x10000, CodePageTraits::kNoSource);
    // A unit moves from no source to one, and to many once a different source yields it too; the
    // same source seen again changes nothing.
    auto noteSource = [&sources](char16_t unit, std::uint32_t source) {
        std::uint32_t& known = sources[unit];
        known = known == CodePageTraits::kNoSource || known == source ? source : CodePageTraits::kManySources;
    };
    // What each byte reads as on its own.
    std::array<std::u16string, 256> alone;
    for (int first = 0; first < 256; ++first) {
        const unsigned char byte = static_cast<unsigned char>(first);
        decoder.DecodeCodePage(&byte, 1, alone[first]);
        const std::u16string& reads = alone[first];
        if (reads.size() != 1) everyByteAlone = false;
        for (char16_t c : reads) {
            if (IsPrintableAscii(c) && !(reads.size() == 1 && c == first)) ownByte = false;
            // A source packs the byte count above bit 16 and the bytes below it: a lone 0x41 is
            // noted as 0x10041.
            noteSource(c, reads.size() == 1 ? (1u << 16 | byte) : CodePageTraits::kManySources);
        }
    }
    for (int first = 0; first < 256; ++first) {
        for (int second = 0; second < 256; ++second) {
            const unsigned char pair[2] = {static_cast<unsigned char>(first), static_cast<unsigned char>(second)};
            decoder.DecodeCodePage(pair, 2, out);
            // A pair joins when it reads differently from its two bytes decoded one by one. The
            // units of a pair that stays apart were already noted in the loop over single bytes.
            const bool apart = out == alone[first] + alone[second];
            if (!apart) {
                everyByteAlone = false;
                traits.pairJoins.set(static_cast<std::size_t>(first << 8 | second));
                traits.joinsNext[first] = true;
                traits.joinsPrevious[second] = true;
            }
            if (out.size() == 1 && !apart) {
                // The pair 82 A0, where it joins into one unit, is noted as 0x282A0.
                noteSource(out[0], 2u << 16 | pair[0] << 8 | pair[1]);
            } else if (!apart) {
                for (char16_t c : out) noteSource(c, CodePageTraits::kManySources);
            }
            // A printable character must be a byte that stood alone: one of
            // two characters, in its own place, with its own value.
            for (std::size_t i = 0; i < out.size(); ++i) {
                if (!IsPrintableAscii(out[i])) continue;
                if (!apart || out.size() != 2 || out[i] != pair[i]) ownByte = false;
            }
        }
    }
    traits.everyByteAlone = everyByteAlone;
    traits.singleByte = traits.keepsAscii && ownByte && everyByteAlone;
    return examined;
}

constexpr std::size_t kSupportedCount = kSupportedCodePages.size();

// How far back a byte that never ends a pair is looked for.
constexpr std::size_t kCutLookBack = 64;

}  // namespace

bool KeepsAscii(Decoder& decoder) {
    unsigned char ascii[128];
    for (int i = 0; i < 128; ++i) ascii[i] = static_cast<unsigned char>(i);
    std::u16string out;
    decoder.DecodeCodePage(ascii, sizeof ascii, out);
    // The 128 bytes are decoded in one call, so a page that joins or drops some fails here, before
    // the units are compared.
    if (out.size() != sizeof ascii) return false;
    for (std::size_t i = 0; i < sizeof ascii; ++i) {
        if (out[i] != i) return false;
    }
    return true;
}

namespace {

// Tab to carriage return count as plain; NUL, the other control bytes, 0x7F and bytes from 0x80 on
// do not.
bool IsPlainAsciiByte(unsigned char b) { return (b >= 0x20 && b <= 0x7E) || (b >= 0x09 && b <= 0x0D); }

}  // namespace

bool IsPlainAsciiText(const unsigned char* bytes, std::size_t size) {
    std::size_t i = 0;
#if defined(__SSE2__)
    // Signed bytes: those from 0x80 on are below both ranges.
    const __m128i printableLow = _mm_set1_epi8(0x1F), printableHigh = _mm_set1_epi8(0x7F);
    // The comparisons are strict, so each bound lies one outside its range: above 0x08 and below
    // 0x0E means 0x09 to 0x0D.
    const __m128i controlLow = _mm_set1_epi8(0x08), controlHigh = _mm_set1_epi8(0x0E);
    for (; i + 16 <= size; i += 16) {
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        const __m128i printable = _mm_and_si128(_mm_cmpgt_epi8(b, printableLow), _mm_cmplt_epi8(b, printableHigh));
        const __m128i control = _mm_and_si128(_mm_cmpgt_epi8(b, controlLow), _mm_cmplt_epi8(b, controlHigh));
        if (_mm_movemask_epi8(_mm_or_si128(printable, control)) != 0xFFFF) return false;
    }
#endif
    // Takes what the blocks of 16 left over, such as the last 3 of 35 bytes, or the whole text
    // where SSE2 is not built in.
    for (; i < size; ++i) {
        if (!IsPlainAsciiByte(bytes[i])) return false;
    }
    return true;
}

// Returns how many leading bytes can be decoded without splitting a character; `bytes` must begin
// at one. The bytes after the cut may be whole characters too, and the cut may be 0 even for a
// complete single byte, so the caller must keep the rest and decode it at the end of the text.
std::size_t CodePageCut(const CodePageTraits& traits, const unsigned char* bytes, std::size_t size) {
    if (traits.everyByteAlone) return size;
    // A byte that never ends a pair begins a character: the text before it
    // is whole.
    const std::size_t stop = size > kCutLookBack ? size - kCutLookBack : 0;
    for (std::size_t i = size; i > stop; --i) {
        if (!traits.joinsPrevious[bytes[i - 1]]) return i - 1;
    }
    // Text without such a byte (letters only, an erased flash image): parse
    // from the start, which begins a character, to the last boundary.
    std::size_t at = 0;
    while (at < size) {
        // A last byte that can begin a pair is held back: where 82 A0 joins, the bytes 82 A0 82
        // are cut at 2.
        if (at + 1 == size) return traits.joinsNext[bytes[at]] ? at : size;
        at += traits.pairJoins[static_cast<std::size_t>(bytes[at] << 8 | bytes[at + 1])] ? 2 : 1;
    }
    return size;
}

// Succeeds only when each unit has exactly one source, as otherwise the text could stand in a file
// as other bytes. After a false, `bytes` holds just the part before the failing unit.
bool EncodeFromUniqueSources(const CodePageTraits& traits, std::u16string_view text, std::string& bytes) {
    bytes.clear();
    for (char16_t unit : text) {
        const std::uint32_t source = traits.sourceOfUnit[unit];
        if (source == CodePageTraits::kNoSource || source == CodePageTraits::kManySources) return false;
        if (source >> 16 == 2) bytes.push_back(static_cast<char>(source >> 8 & 0xFF));
        bytes.push_back(static_cast<char>(source & 0xFF));
    }
    return true;
}

const CodePageTraits& TraitsOfCodePage(int codePage) {
    // One slot per supported page, filled once and never changed.
    static std::array<std::once_flag, kSupportedCount> filled;
    static std::array<std::unique_ptr<const CodePageTraits>, kSupportedCount> traits;
    const std::span<const int> pages = SupportedCodePages();
    const auto slot = static_cast<std::size_t>(std::find(pages.begin(), pages.end(), codePage) - pages.begin());
    if (slot >= kSupportedCount) throw Exception(u"Unsupported code page");
    // Threads asking for the same page wait until it is filled. If Examine throws, the flag stays
    // unset and the next call tries again.
    std::call_once(filled[slot], [&] { traits[slot] = Examine(codePage); });
    return *traits[slot];
}

}  // namespace textsearch
