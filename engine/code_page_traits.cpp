#include "code_page_traits.h"

#include <array>
#include <string>

#include "decoding.h"

namespace textsearch {

namespace {

bool IsPrintableAscii(char16_t c) { return c >= 0x20 && c <= 0x7E; }

CodePageTraits Examine(int codePage) {
    CodePageTraits traits;
    std::u16string out;
    unsigned char ascii[128];
    for (int i = 0; i < 128; ++i) ascii[i] = static_cast<unsigned char>(i);
    DecodeAnsiCodePage(codePage, ascii, sizeof ascii, out);
    traits.keepsAscii = out.size() == 128;
    for (std::size_t i = 0; traits.keepsAscii && i < 128; ++i) traits.keepsAscii = out[i] == i;

    bool ownByte = true;
    bool singleByte = traits.keepsAscii;
    auto& sources = traits.sourceOfUnit;
    sources.assign(0x10000, CodePageTraits::kNoSource);
    auto noteSource = [&sources](char16_t unit, std::uint32_t source) {
        std::uint32_t& known = sources[unit];
        known = known == CodePageTraits::kNoSource || known == source ? source : CodePageTraits::kManySources;
    };
    // What each byte reads as on its own, when that is one unit.
    std::array<std::int32_t, 256> aloneReadsAs{};
    for (int first = 0; first < 256; ++first) {
        const unsigned char alone = static_cast<unsigned char>(first);
        DecodeAnsiCodePage(codePage, &alone, 1, out);
        aloneReadsAs[first] = out.size() == 1 ? out[0] : -1;
        const bool firstPrintable = first >= 0x20 && first <= 0x7E;
        if (out.size() != 1) singleByte = false;
        for (char16_t c : out) {
            if (IsPrintableAscii(c) && !(firstPrintable && out.size() == 1 && c == first)) ownByte = false;
            noteSource(c, out.size() == 1 ? (1u << 16 | alone) : CodePageTraits::kManySources);
        }
    }
    for (int first = 0; first < 256; ++first) {
        const unsigned char alone = static_cast<unsigned char>(first);
        for (int second = 0; second < 256; ++second) {
            const unsigned char pair[2] = {alone, static_cast<unsigned char>(second)};
            DecodeAnsiCodePage(codePage, pair, 2, out);
            if (out.size() != 2) singleByte = false;
            if (out.size() == 1) {
                noteSource(out[0], 2u << 16 | pair[0] << 8 | pair[1]);
            } else {
                // Two bytes read apart must read as each does alone.
                for (std::size_t i = 0; i < out.size(); ++i) {
                    if (out.size() != 2 || out[i] != aloneReadsAs[pair[i]]) {
                        noteSource(out[i], CodePageTraits::kManySources);
                    }
                }
            }
            // A printable character must be a byte that stood alone: one of
            // two characters, in its own place, with its own value.
            for (std::size_t i = 0; i < out.size(); ++i) {
                if (!IsPrintableAscii(out[i])) continue;
                if (out.size() != 2 || out[i] != pair[i]) ownByte = false;
            }
        }
    }
    traits.printableAsciiFromOwnByte = traits.keepsAscii && ownByte;
    traits.singleByte = traits.printableAsciiFromOwnByte && singleByte;
    return traits;
}

}  // namespace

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

namespace {

struct CachedTraits {
    int codePage = 0;
    CodePageTraits traits;
};

}  // namespace

const CodePageTraits& TraitsOfCodePage(int codePage) {
    // A few code pages at most are used in one process; tests switch often.
    static thread_local std::array<CachedTraits, 16> cache;
    static thread_local std::size_t next = 0;
    for (const CachedTraits& entry : cache) {
        if (entry.codePage == codePage) return entry.traits;
    }
    CachedTraits& entry = cache[next];
    next = (next + 1) % cache.size();
    entry.traits = Examine(codePage);
    entry.codePage = codePage;
    return entry.traits;
}

}  // namespace textsearch
