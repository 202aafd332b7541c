// Finding a byte string in a buffer, fast on ordinary text and linear on any.
#pragma once

// Processors of x86-64 with AVX2 scan twice as wide, chosen when the searcher
// is made; the program itself still runs on any x86-64.
#if defined(__x86_64__) && defined(__GNUC__)
#define TEXTSEARCH_HAS_AVX2_SCAN 1
#endif

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "match/kmp.h"

namespace textsearch {

// How many bytes the scan takes at a time: the widest the processor has, or
// sixteen, as on any x86-64 (which lets a test try that scan on a processor
// that has wider vectors).
enum class VectorWidth { Widest, Sixteen };

class ByteSearcher {
public:
    ByteSearcher() = default;

    // With `foldAsciiCase`, A-Z in the buffer match a-z in the needle, which
    // is then expected in lower case; no other byte is folded.
    ByteSearcher(std::string needle, bool foldAsciiCase, VectorWidth width = VectorWidth::Widest);

    // A needle of UTF-16 units, looked for in the bytes of units in the
    // host's order: an occurrence starts at an even offset only, and the
    // buffer must be the storage of char16_t units. Folding folds a byte
    // A-Z wherever it stands, so every unit of a folded needle must be ASCII.
    ByteSearcher(std::u16string_view units, bool foldAsciiCase, VectorWidth width = VectorWidth::Widest);

    // True when the needle occurs in the `size` bytes at `bytes`. An empty
    // needle occurs everywhere.
    bool Occurs(const unsigned char* bytes, std::size_t size) const { return EndOfFirst(bytes, size) != kNowhere; }

    // Where the needle's first occurrence in those bytes ends (its start
    // plus its size), or kNowhere.
    static constexpr std::size_t kNowhere = KmpMatcher::kNoMatch;
    std::size_t EndOfFirst(const unsigned char* bytes, std::size_t size) const;

    std::size_t Size() const { return needle_.size(); }

    // The same needle as a resumable matcher over its units.
    const KmpMatcher& Kmp() const { return kmp_; }

private:
    // The search in steps: candidates are the positions where two of the
    // needle's rarest bytes stand in place, found sixteen at a time where the
    // processor allows, then one by one; each is checked in full; when too
    // many checks fail, the rest goes to the linear matcher.
    enum class Outcome { Hit, NoHitYet, GiveUp };
    struct Scan {
        std::size_t next = 0;    // the first start position not yet scanned
        std::size_t checks = 0;  // candidates checked so far
        std::size_t hit = 0;     // with Outcome::Hit: where the occurrence starts
    };
    struct RarePair {
        unsigned char byte1, byte2;    // at rare1_ and rare2_
        unsigned char force1, force2;  // 0x20 for a folded letter, else 0
    };

    void Prepare(VectorWidth width);
    void ChooseRarePair();
    std::size_t EndOfOneByte(const unsigned char* bytes, std::size_t size) const;
    Outcome ScanVector(const unsigned char* bytes, std::size_t size, Scan& scan) const;
    Outcome ScanSse2(const unsigned char* bytes, std::size_t size, Scan& scan) const;
    Outcome ScanAvx2(const unsigned char* bytes, std::size_t size, Scan& scan) const;
    Outcome CheckAll(const unsigned char* bytes, std::size_t start, std::uint64_t mask, Scan& scan) const;
    Outcome ScanPlain(const unsigned char* bytes, std::size_t size, Scan& scan) const;
    Outcome Check(const unsigned char* bytes, std::size_t candidate, Scan& scan) const;
    bool MatchesAt(const unsigned char* at) const;
    std::size_t FallBackToKmp(const unsigned char* bytes, std::size_t size, std::size_t from) const;

    std::string needle_;
    bool fold_ = false;
    std::size_t rare1_ = 0;
    std::size_t rare2_ = 0;
    RarePair pair_{};
    KmpMatcher kmp_;
    bool twoByteUnits_ = false;
    bool wideVectors_ = false;  // the processor has AVX2
};

}  // namespace textsearch
