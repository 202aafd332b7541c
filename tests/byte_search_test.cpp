// The byte search kernel against the standard library's find: the same
// first occurrence on chosen and random text, with and without case folding, in
// buffers long enough for the vector rounds and repetitive enough to send
// the search to its linear fallback; with the widest scan the processor has
// and with the sixteen-byte one every x86-64 has.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>

#include "match/byte_search.h"

namespace textsearch {
namespace {

std::string Lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    return text;
}

// The answer by the book: where find on the text, folded when asked, has
// the first occurrence end.
std::size_t Expected(const std::string& text, const std::string& needle, bool fold) {
    const std::size_t at = fold ? std::string_view(Lower(text)).find(Lower(needle)) : std::string_view(text).find(needle);
    return at == std::string_view::npos ? ByteSearcher::kNowhere : at + needle.size();
}

class ByteSearch : public ::testing::TestWithParam<VectorWidth> {
protected:
    std::size_t EndOfFirst(const std::string& text, const std::string& needle, bool fold) const {
        const ByteSearcher searcher(fold ? Lower(needle) : needle, fold, GetParam());
        return searcher.EndOfFirst(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    }
    bool Occurs(const std::string& text, const std::string& needle, bool fold) const {
        return EndOfFirst(text, needle, fold) != ByteSearcher::kNowhere;
    }
    // Where the first occurrence of `needle` in the bytes of `text` ends, in
    // bytes.
    std::size_t EndOfFirstInUnits(const std::u16string& text, const std::u16string& needle, bool fold) const {
        const ByteSearcher searcher(std::u16string_view(needle), fold, GetParam());
        return searcher.EndOfFirst(reinterpret_cast<const unsigned char*>(text.data()), text.size() * 2);
    }
};

INSTANTIATE_TEST_SUITE_P(EachWidth, ByteSearch, ::testing::Values(VectorWidth::Widest, VectorWidth::Sixteen),
                         [](const auto& info) { return info.param == VectorWidth::Widest ? "Widest" : "Sixteen"; });

TEST_P(ByteSearch, AgreesWithFindOnChosenCases) {
    const std::string run(200, 'a');
    struct Case { std::string text, needle; bool fold; };
    const Case cases[] = {
        {"", "a", false},
        {"a", "", false},
        {"abc", "abc", false},
        {"abc", "abcd", false},
        {"xxABCxx", "abc", true},
        {"xxABCxx", "abc", false},
        {"\xC3\xA9\xC3\x89", "\xC3\xA9", true},   // only A-Z fold: É stays É
        {"\xC3\x89", "\xC3\xA9", true},
        {"[a]", "[A]", true},                    // '[' is not a folded 'Z'+1
        {"{", "[", true},
        {run + "b", "aaaab", false},             // the hit at the very end
        {run + "b", "aaaaab", false},
        {run, "aaaaaaaaab", false},
        {std::string(100, 'x') + "needle" + std::string(100, 'x'), "needle", false},
        {std::string(63, 'x') + "ne", "ne", false},  // across the last vector round
        {std::string(64, 'x') + "NE", "ne", true},
        {std::string(65, 'x') + "n", "ne", false},
        {std::string(127, 'x') + "ne", "ne", false},  // across the last round of 32-byte vectors
        {std::string(95, 'x') + "NE" + std::string(40, 'x'), "ne", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EndOfFirst(c.text, c.needle, c.fold), Expected(c.text, c.needle, c.fold))
            << ::testing::PrintToString(c.text) << " / " << ::testing::PrintToString(c.needle) << " fold " << c.fold;
    }
}

TEST_P(ByteSearch, AgreesWithFindOnRandomText) {
    std::mt19937 random(99);
    // Few distinct bytes make candidates common and hits likely.
    const std::string alphabets[] = {"ab", "aB", "abc ", "xyzXYZ\n", "\x80\xFF" "aA"};
    for (int round = 0; round < 4000; ++round) {
        const std::string& alphabet = alphabets[random() % std::size(alphabets)];
        std::string text(random() % 400, ' ');
        for (char& c : text) c = alphabet[random() % alphabet.size()];
        std::string needle(1 + random() % 12, ' ');
        for (char& c : needle) c = alphabet[random() % alphabet.size()];
        if (random() % 3 == 0 && text.size() > needle.size()) {
            needle = text.substr(random() % (text.size() - needle.size()), needle.size());
        }
        const bool fold = random() % 2 == 0;
        ASSERT_EQ(EndOfFirst(text, needle, fold), Expected(text, needle, fold))
            << ::testing::PrintToString(text) << " / " << ::testing::PrintToString(needle) << " fold " << fold;
    }
}

// UTF-16 units searched as their bytes: a hit starts at an even offset only,
// and folding folds ASCII letters, not a byte A-Z within any other unit;
// the same first occurrence as find on the units.
TEST_P(ByteSearch, TwoByteUnitsAgreeWithFindOnTheUnits) {
    std::mt19937 random(7);
    // Units whose bytes are letters or zero, so that hits a byte off abound.
    const std::u16string alphabets[] = {u"aA", u"a\u6100\u0061\u6161", u"\u4141a\u4100bB", u"ab\u6261\u0062\u6200"};
    auto lower = [](std::u16string units) {
        for (char16_t& u : units) {
            if (u >= u'A' && u <= u'Z') u = static_cast<char16_t>(u + 32);
        }
        return units;
    };
    for (int round = 0; round < 4000; ++round) {
        const std::u16string& alphabet = alphabets[random() % std::size(alphabets)];
        std::u16string text(random() % 300, u' ');
        for (char16_t& u : text) u = alphabet[random() % alphabet.size()];
        std::u16string needle(1 + random() % 8, u' ');
        for (char16_t& u : needle) u = alphabet[random() % alphabet.size()];
        if (random() % 3 == 0 && text.size() > needle.size()) {
            needle = text.substr(random() % (text.size() - needle.size()), needle.size());
        }
        const bool ascii = std::all_of(needle.begin(), needle.end(), [](char16_t u) { return u < 0x80; });
        const bool fold = ascii && random() % 2 == 0;
        if (fold) needle = lower(needle);
        const std::size_t at = (fold ? lower(text) : text).find(needle);
        const std::size_t expected = at == std::u16string::npos ? ByteSearcher::kNowhere : 2 * (at + needle.size());
        ASSERT_EQ(EndOfFirstInUnits(text, needle, fold), expected) << round << " fold " << fold;
    }
}

// Periodic text with a candidate every other byte, each failing: the search
// gives up on candidates after a few thousand bytes and must still find a
// hit placed before or after that point, or none.
TEST_P(ByteSearch, RepetitiveTextTakesTheLinearFallback) {
    std::string text;
    while (text.size() < (1u << 16)) text += "ab";
    const std::string needle = "baaaa";
    EXPECT_FALSE(Occurs(text, needle, false));
    for (const std::size_t at : {std::size_t{100}, std::size_t{30000}, text.size() - needle.size()}) {
        std::string withHit = text;
        withHit.replace(at, needle.size(), needle);
        EXPECT_EQ(EndOfFirst(withHit, needle, false), at + needle.size()) << at;
        EXPECT_EQ(EndOfFirst(withHit, "BAAAA", true), at + needle.size()) << at;
    }
    // The same in UTF-16, where the linear matcher goes by units.
    std::u16string units;
    while (units.size() < (1u << 16)) units += u"ab";
    const std::u16string unitNeedle = u"baaaa";
    for (const std::size_t at : {std::size_t{100}, std::size_t{30001}, units.size() - unitNeedle.size()}) {
        std::u16string withHit = units;
        withHit.replace(at, unitNeedle.size(), unitNeedle);
        EXPECT_EQ(EndOfFirstInUnits(withHit, unitNeedle, false), 2 * (at + unitNeedle.size())) << at;
    }
}

}  // namespace
}  // namespace textsearch
