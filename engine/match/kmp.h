// Knuth-Morris-Pratt over code units: linear however repetitive the text, and
// resumable, so a text can be fed piece by piece.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace textsearch {

class KmpMatcher {
public:
    KmpMatcher() = default;

    // With `foldAsciiCase`, text letters A-Z count as a-z; the needle is
    // then expected in lower case.
    KmpMatcher(std::u16string needle, bool foldAsciiCase)
        : needle_(std::move(needle)), fold_(foldAsciiCase), failure_(needle_.size() + 1, 0) {
        std::size_t k = 0;
        for (std::size_t i = 1; i < needle_.size(); ++i) {
            while (k > 0 && needle_[i] != needle_[k]) k = failure_[k];
            if (needle_[i] == needle_[k]) ++k;
            failure_[i + 1] = k;
        }
    }

    std::size_t NeedleSize() const { return needle_.size(); }

    static constexpr std::size_t kNoMatch = static_cast<std::size_t>(-1);

    // Feeds `count` units to a match state (0 to start; then the length of
    // the needle's longest prefix that ends the text fed so far). True as
    // soon as the whole needle has been seen.
    template <typename Unit>
    bool Advance(std::size_t& state, const Unit* units, std::size_t count) const {
        return EndOfMatch(state, units, count) != kNoMatch;
    }

    // The same, telling where the first match ends: the number of units fed
    // up to and with its last, or kNoMatch.
    template <typename Unit>
    std::size_t EndOfMatch(std::size_t& state, const Unit* units, std::size_t count) const {
        const std::size_t m = needle_.size();
        std::size_t k = state;
        for (std::size_t i = 0; i < count; ++i) {
            char16_t c = static_cast<char16_t>(units[i]);
            if (fold_ && c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
            while (k > 0 && c != needle_[k]) k = failure_[k];
            if (c == needle_[k] && ++k == m) {
                state = k;
                return i + 1;
            }
        }
        state = k;
        return kNoMatch;
    }

private:
    std::u16string needle_;
    bool fold_ = false;
    std::vector<std::size_t> failure_;
};

}  // namespace textsearch
