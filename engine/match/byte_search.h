// Finding a byte string in a buffer, fast on ordinary text and linear on any.
#pragma once

#include <cstddef>
#include <string>

#include "match/kmp.h"

namespace textsearch {

class ByteSearcher {
public:
    ByteSearcher() = default;

    // With `foldAsciiCase`, A-Z in the buffer match a-z in the needle, which
    // is then expected in lower case; no other byte is folded.
    ByteSearcher(std::string needle, bool foldAsciiCase);

    // True when the needle occurs in the `size` bytes at `bytes`. An empty
    // needle occurs everywhere.
    bool Occurs(const unsigned char* bytes, std::size_t size) const;

    // The same needle as a resumable matcher over bytes.
    const KmpMatcher& Kmp() const { return kmp_; }

private:
    bool MatchesAt(const unsigned char* at) const;
    bool OccursFrom(const unsigned char* bytes, std::size_t size, std::size_t from) const;

    std::string needle_;
    bool fold_ = false;
    // Two of the needle's rarest bytes: candidates must have both in place.
    std::size_t rare1_ = 0;
    std::size_t rare2_ = 0;
    KmpMatcher kmp_;
};

}  // namespace textsearch
