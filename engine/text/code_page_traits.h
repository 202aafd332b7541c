// What a code page's decoding lets a search skip, found out once per code
// page by decoding every one- and two-byte sequence. No supported code page
// has characters longer than two bytes.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace textsearch {

struct CodePageTraits {
    // Every byte below 0x80 reads as itself, so ASCII text needs no decoding.
    bool keepsAscii = false;
    // No two bytes ever read as one character: text may be cut anywhere.
    bool everyByteAlone = false;
    // Moreover every printable ASCII character (0x20-0x7E) comes from a byte
    // of its own value: printable ASCII is found in the bytes exactly.
    bool singleByte = false;
    // The pairs of bytes that do not read as the two bytes read alone
    // (a two-byte character, or a lead byte whose substitute swallows the
    // next byte), indexed first << 8 | second.
    std::bitset<0x10000> pairJoins;
    // Bytes that begin, or end, at least one such pair.
    std::array<bool, 256> joinsNext{};
    std::array<bool, 256> joinsPrevious{};
    // For each UTF-16 unit, the one byte sequence that reads as it, packed
    // as (length << 16 | bytes); kNoSource when none does (the unit never
    // occurs in this page's text), kManySources when several do.
    std::vector<std::uint32_t> sourceOfUnit;
    static constexpr std::uint32_t kNoSource = 0;
    static constexpr std::uint32_t kManySources = 0xFFFFFFFF;
};

class Decoder;

// True when every byte below 0x80 reads as itself in the decoder's page.
bool KeepsAscii(Decoder& decoder);

// True when the bytes are all plain ASCII text: printable (0x20-0x7E), tab,
// line ends, vertical tab and form feed. Every supported page reads those
// bytes as themselves (not every page reads every control as itself: ICU's
// 932 swaps 0x1A, 0x1C and 0x7F), so that such text needs neither the page's
// traits nor its converter.
bool IsPlainAsciiText(const unsigned char* bytes, std::size_t size);

// The traits of a supported code page. Each page's are built once, on first
// use, for the whole process, and never change afterwards, so any thread may
// read them at any time. Fails with Exception for an unsupported page.
const CodePageTraits& TraitsOfCodePage(int codePage);

// Where code-page text that begins with a character may be cut so that the
// part before the cut decodes exactly as it does within any longer text:
// `size` when every byte reads alone; otherwise before the last byte that
// never ends a pair, when one is near the end; otherwise where a forward
// parse finds the last character boundary. Never less than `size` - 64, so
// the bytes carried over to the next piece stay few whatever the text.
std::size_t CodePageCut(const CodePageTraits& traits, const unsigned char* bytes, std::size_t size);

// True when no byte sequence of the page reads as `unit`.
inline bool NeverDecodedTo(const CodePageTraits& traits, char16_t unit) {
    return traits.sourceOfUnit[unit] == CodePageTraits::kNoSource;
}

// The bytes of `text` in the code page when every one of its characters
// comes from one byte sequence only, so that any decoded text holding `text`
// has these bytes side by side. False when some character has no such
// single source.
bool EncodeFromUniqueSources(const CodePageTraits& traits, std::u16string_view text, std::string& bytes);

}  // namespace textsearch
