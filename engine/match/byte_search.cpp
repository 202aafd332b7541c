#include "match/byte_search.h"

#include <array>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(TEXTSEARCH_HAS_AVX2_SCAN)
#include <immintrin.h>
#endif

namespace textsearch {

namespace {

bool IsLowerLetter(unsigned char b) { return b >= 'a' && b <= 'z'; }

// How common a byte is in the files people search (source, logs, prose in
// ASCII and UTF-8, some binaries); higher is more common. Only the order
// matters: it picks the needle's bytes least likely to give a false lead.
constexpr std::array<unsigned char, 256> MakeByteCommonness() {
    std::array<unsigned char, 256> score{};
    for (int b = 0; b < 256; ++b) score[b] = 10;                         // other control bytes
    for (int b = 0x80; b < 0xC0; ++b) score[b] = 70;                     // UTF-8 continuation
    for (int b = 0xC0; b < 0x100; ++b) score[b] = 40;                    // UTF-8 leads, legacy pages
    for (int b = 0xE4; b <= 0xE9; ++b) score[b] = 80;                    // CJK leads
    for (int b = '0'; b <= '9'; ++b) score[b] = 90;
    for (int b = 'A'; b <= 'Z'; ++b) score[b] = 75;
    for (const char c : "!#$%&?@^`|~") score[static_cast<unsigned char>(c)] = 50;
    for (const char c : "\"'()*+,-./:;<=>[\\]_{}") score[static_cast<unsigned char>(c)] = 110;
    score['\t'] = 120;
    score['\r'] = 100;
    score['\n'] = 140;
    score[0] = 60;
    score[0xFF] = 50;
    // Letters in the order of their frequency in English and identifiers.
    const char* byFrequency = "etaoinsrhldcumfpgwybvkxjqz";
    for (int i = 0; byFrequency[i] != 0; ++i) {
        score[static_cast<unsigned char>(byFrequency[i])] = static_cast<unsigned char>(250 - 5 * i);
    }
    score[' '] = 255;
    return score;
}

constexpr std::array<unsigned char, 256> kByteCommonness = MakeByteCommonness();

// Candidate checks allowed beyond the bytes passed before giving up on the
// quick scan; keeps repetitive text linear.
constexpr std::size_t kCheckAllowance = 1024;

// Widened bytes above 0x7F must stay bytes, not sign-extended chars.
std::u16string UnitsOfBytes(const std::string& bytes) {
    std::u16string units;
    for (const char c : bytes) units.push_back(static_cast<unsigned char>(c));
    return units;
}

std::string BytesOfUnits(std::u16string_view units) {
    std::string bytes(units.size() * sizeof(char16_t), '\0');
    std::memcpy(bytes.data(), units.data(), bytes.size());
    return bytes;
}

}  // namespace

ByteSearcher::ByteSearcher(std::string needle, bool foldAsciiCase, VectorWidth width)
    : needle_(std::move(needle)), fold_(foldAsciiCase), kmp_(UnitsOfBytes(needle_), foldAsciiCase) {
    Prepare(width);
}

ByteSearcher::ByteSearcher(std::u16string_view units, bool foldAsciiCase, VectorWidth width)
    : needle_(BytesOfUnits(units)),
      fold_(foldAsciiCase),
      kmp_(std::u16string(units), foldAsciiCase),
      twoByteUnits_(true) {
    Prepare(width);
}

void ByteSearcher::Prepare(VectorWidth width) {
    if (needle_.size() >= 2) ChooseRarePair();
#if defined(TEXTSEARCH_HAS_AVX2_SCAN)
    __builtin_cpu_init();
    wideVectors_ = width == VectorWidth::Widest && __builtin_cpu_supports("avx2") != 0;
#else
    (void)width;
#endif
}

void ByteSearcher::ChooseRarePair() {
    auto commonness = [&](std::size_t i) {
        // A folded letter matches two byte values, so it counts as more common.
        const unsigned char b = static_cast<unsigned char>(needle_[i]);
        // Every other byte of ASCII text in UTF-16 is a zero.
        if (twoByteUnits_ && b == 0) return 1000u;
        const unsigned score = kByteCommonness[b];
        return fold_ && IsLowerLetter(b) ? score + kByteCommonness[b - 32] : score;
    };
    rare1_ = 0;
    for (std::size_t i = 1; i < needle_.size(); ++i) {
        if (commonness(i) < commonness(rare1_)) rare1_ = i;
    }
    rare2_ = rare1_ == 0 ? 1 : 0;
    for (std::size_t i = 0; i < needle_.size(); ++i) {
        if (i == rare1_) continue;
        // Prefer a second byte that differs from the first.
        const bool same = needle_[i] == needle_[rare1_];
        const bool sameBest = needle_[rare2_] == needle_[rare1_];
        if ((sameBest && !same) || (same == sameBest && commonness(i) < commonness(rare2_))) rare2_ = i;
    }
    const auto b1 = static_cast<unsigned char>(needle_[rare1_]);
    const auto b2 = static_cast<unsigned char>(needle_[rare2_]);
    // A lower-case letter with its 0x20 bit forced on matches both cases.
    pair_ = RarePair{b1, b2, static_cast<unsigned char>(fold_ && IsLowerLetter(b1) ? 0x20 : 0),
                     static_cast<unsigned char>(fold_ && IsLowerLetter(b2) ? 0x20 : 0)};
}

bool ByteSearcher::MatchesAt(const unsigned char* at) const {
    if (!fold_) return std::memcmp(at, needle_.data(), needle_.size()) == 0;
    for (std::size_t i = 0; i < needle_.size(); ++i) {
        unsigned char b = at[i];
        if (b >= 'A' && b <= 'Z') b = static_cast<unsigned char>(b + 32);
        if (b != static_cast<unsigned char>(needle_[i])) return false;
    }
    return true;
}

ByteSearcher::Outcome ByteSearcher::Check(const unsigned char* bytes, std::size_t candidate, Scan& scan) const {
    if (twoByteUnits_ && candidate % 2 != 0) return Outcome::NoHitYet;
    if (MatchesAt(bytes + candidate)) {
        scan.hit = candidate;
        return Outcome::Hit;
    }
    if (++scan.checks > candidate / 8 + kCheckAllowance) {
        scan.next = candidate + 1;
        return Outcome::GiveUp;
    }
    return Outcome::NoHitYet;
}

ByteSearcher::Outcome ByteSearcher::CheckAll(const unsigned char* bytes, std::size_t start, std::uint64_t mask,
                                             Scan& scan) const {
    for (; mask != 0; mask &= mask - 1) {
        const Outcome outcome = Check(bytes, start + static_cast<std::size_t>(__builtin_ctzll(mask)), scan);
        if (outcome != Outcome::NoHitYet) return outcome;
    }
    return Outcome::NoHitYet;
}

ByteSearcher::Outcome ByteSearcher::ScanVector(const unsigned char* bytes, std::size_t size, Scan& scan) const {
#if defined(TEXTSEARCH_HAS_AVX2_SCAN)
    if (wideVectors_) return ScanAvx2(bytes, size, scan);
#endif
#if defined(__SSE2__)
    return ScanSse2(bytes, size, scan);
#else
    (void)bytes;
    (void)size;
    (void)scan;
    return Outcome::NoHitYet;
#endif
}

#if defined(__SSE2__)
// Sixty-four positions a round, with one test when none is a candidate.
ByteSearcher::Outcome ByteSearcher::ScanSse2(const unsigned char* bytes, std::size_t size, Scan& scan) const {
    const std::size_t last = size - needle_.size();  // the last start position
    const __m128i want1 = _mm_set1_epi8(static_cast<char>(pair_.byte1));
    const __m128i want2 = _mm_set1_epi8(static_cast<char>(pair_.byte2));
    const __m128i force1 = _mm_set1_epi8(static_cast<char>(pair_.force1));
    const __m128i force2 = _mm_set1_epi8(static_cast<char>(pair_.force2));
    auto candidates = [&](std::size_t at) {
        const __m128i at1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at + rare1_));
        const __m128i at2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at + rare2_));
        return _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(at1, force1), want1),
                             _mm_cmpeq_epi8(_mm_or_si128(at2, force2), want2));
    };
    std::size_t start = scan.next;
    for (; start + 64 <= last + 1; start += 64) {
        const __m128i c0 = candidates(start);
        const __m128i c1 = candidates(start + 16);
        const __m128i c2 = candidates(start + 32);
        const __m128i c3 = candidates(start + 48);
        if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(c0, c1), _mm_or_si128(c2, c3))) == 0) continue;
        const std::uint64_t mask = static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(c0))) |
                                   static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(c1))) << 16 |
                                   static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(c2))) << 32 |
                                   static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(c3))) << 48;
        const Outcome outcome = CheckAll(bytes, start, mask, scan);
        if (outcome != Outcome::NoHitYet) return outcome;
    }
    scan.next = start;
    return Outcome::NoHitYet;
}
#endif

#if defined(TEXTSEARCH_HAS_AVX2_SCAN)
// The same rounds, thirty-two positions to a vector.
__attribute__((target("avx2"))) ByteSearcher::Outcome ByteSearcher::ScanAvx2(const unsigned char* bytes,
                                                                               std::size_t size, Scan& scan) const {
    const std::size_t last = size - needle_.size();
    const __m256i want1 = _mm256_set1_epi8(static_cast<char>(pair_.byte1));
    const __m256i want2 = _mm256_set1_epi8(static_cast<char>(pair_.byte2));
    const __m256i force1 = _mm256_set1_epi8(static_cast<char>(pair_.force1));
    const __m256i force2 = _mm256_set1_epi8(static_cast<char>(pair_.force2));
    auto first = [&](std::size_t at) __attribute__((target("avx2"))) {
        const __m256i at1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + at + rare1_));
        return _mm256_cmpeq_epi8(_mm256_or_si256(at1, force1), want1);
    };
    auto second = [&](std::size_t at) __attribute__((target("avx2"))) {
        const __m256i at2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + at + rare2_));
        return _mm256_cmpeq_epi8(_mm256_or_si256(at2, force2), want2);
    };
    auto none = [](__m256i c0, __m256i c1) __attribute__((target("avx2"))) {
        const __m256i any = _mm256_or_si256(c0, c1);
        return _mm256_testz_si256(any, any) != 0;
    };
    auto check = [&](std::size_t at, __m256i c0, __m256i c1) __attribute__((target("avx2"))) {
        const std::uint64_t mask = static_cast<std::uint64_t>(static_cast<unsigned>(_mm256_movemask_epi8(c0))) |
                                   static_cast<std::uint64_t>(static_cast<unsigned>(_mm256_movemask_epi8(c1))) << 32;
        return CheckAll(bytes, at, mask, scan);
    };
    // While the rarest byte is rare in the text, it alone is looked at, and
    // the second only in a round where it stands; once it stands in more
    // than one round in eight, both are looked at in every round.
    std::size_t start = scan.next;
    const std::size_t from = start;
    std::size_t found = 0;
    bool both = false;
    for (;; start += 64) {
        __m256i c0, c1;
        // Up to the next round with a candidate, calling nothing, so that
        // the vectors wanted stay in registers.
        for (;; start += 64) {
            if (start + 64 > last + 1) {
                scan.next = start;
                return Outcome::NoHitYet;
            }
            c0 = first(start);
            c1 = first(start + 32);
            if (!both) {
                if (none(c0, c1)) continue;
                both = ++found > (start - from) / 512 + 4;
            }
            c0 = _mm256_and_si256(c0, second(start));
            c1 = _mm256_and_si256(c1, second(start + 32));
            if (!none(c0, c1)) break;
        }
        const Outcome outcome = check(start, c0, c1);
        if (outcome != Outcome::NoHitYet) return outcome;
    }
}
#endif

// One position at a time: the few the vector rounds leave, or all of them.
ByteSearcher::Outcome ByteSearcher::ScanPlain(const unsigned char* bytes, std::size_t size, Scan& scan) const {
    const std::size_t last = size - needle_.size();
    for (std::size_t start = scan.next; start <= last; ++start) {
        if ((bytes[start + rare1_] | pair_.force1) != pair_.byte1 ||
            (bytes[start + rare2_] | pair_.force2) != pair_.byte2) {
            continue;
        }
        const Outcome outcome = Check(bytes, start, scan);
        if (outcome != Outcome::NoHitYet) return outcome;
    }
    return Outcome::NoHitYet;
}

// Text so repetitive that candidates keep failing goes to the linear matcher.
std::size_t ByteSearcher::FallBackToKmp(const unsigned char* bytes, std::size_t size, std::size_t from) const {
    std::size_t state = 0;
    if (twoByteUnits_) {
        const std::size_t unit = (from + 1) / 2;
        const auto* units = reinterpret_cast<const char16_t*>(bytes) + unit;
        const std::size_t end = kmp_.EndOfMatch(state, units, size / 2 - unit);
        return end == KmpMatcher::kNoMatch ? kNowhere : 2 * (unit + end);
    }
    const std::size_t end = kmp_.EndOfMatch(state, bytes + from, size - from);
    return end == KmpMatcher::kNoMatch ? kNowhere : from + end;
}

std::size_t ByteSearcher::EndOfOneByte(const unsigned char* bytes, std::size_t size) const {
    const unsigned char b = static_cast<unsigned char>(needle_[0]);
    const auto* found = static_cast<const unsigned char*>(std::memchr(bytes, b, size));
    if (fold_ && IsLowerLetter(b)) {
        // The first of either case: the other is looked for only before it.
        const std::size_t before = found == nullptr ? size : static_cast<std::size_t>(found - bytes);
        const auto* upper = static_cast<const unsigned char*>(std::memchr(bytes, b - 32, before));
        if (upper != nullptr) found = upper;
    }
    return found == nullptr ? kNowhere : static_cast<std::size_t>(found - bytes) + 1;
}

std::size_t ByteSearcher::EndOfFirst(const unsigned char* bytes, std::size_t size) const {
    const std::size_t m = needle_.size();
    if (m == 0) return 0;
    if (size < m) return kNowhere;
    if (m == 1) return EndOfOneByte(bytes, size);
    Scan scan;
    Outcome outcome = ScanVector(bytes, size, scan);
    if (outcome == Outcome::NoHitYet) outcome = ScanPlain(bytes, size, scan);
    if (outcome == Outcome::GiveUp) return FallBackToKmp(bytes, size, scan.next);
    return outcome == Outcome::Hit ? scan.hit + m : kNowhere;
}

}  // namespace textsearch
