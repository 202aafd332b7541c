// The fast matcher must decide every file exactly as the literal path does.
#include <gtest/gtest.h>

#include <random>

#include "differential.h"
#include "test_support.h"

namespace textsearch {
namespace {

using testing::DecideBothWays;
using testing::DifferentialCase;
using testing::TempFolder;

using namespace std::string_literals;

std::string Describe(const DifferentialCase& c) {
    std::string needle;
    for (char16_t u : c.searchText) needle += std::to_string(u) + " ";
    return ::testing::PrintToString(c.bytes) + " needle [" + needle + "] utf8=" + std::to_string(c.useUtf8) +
           " ignoreCase=" + std::to_string(c.ignoreCase) + " cp=" + std::to_string(c.codePage) + " chunk=" + std::to_string(c.chunkBytes);
}

TEST(TextMatcher, AgreesWithTheLiteralPathOnChosenCases) {
    TempFolder folder;
    const std::string path = folder / "f";
    const DifferentialCase cases[] = {
        {"needle", u"needle", false, false, 1252},
        {"NEEDLE", u"needle", false, true, 1252},
        {"a\0needle"s, u"needle", false, false, 1252},
        {"needle\xFF", u"needle", true, false, 1252},
        {"\xEF\xBB\xBFneedle\0\xFF"s, u"needle", false, false, 1252},
        {"word\nnext", u"word\r\nnext", false, false, 1252},
        {"word\rnext", u"word\r\n", false, false, 1252},
        {"word", u"word\r\n", false, false, 1252},
        {"tail ", u"tail ", false, false, 1252},
        {"\xD6\xD0\xCE\xC4", u"中文", false, false, 936},
        {"\xD6\xD0\xCE\xC4", u"中文", true, false, 936},
        {"\xE4\xB8\xAD\xE6\x96\x87", u"中文", true, false, 936},
        {"\x81\x40" "A", u"A", false, false, 936},
        {"\x81" "A", u"A", false, false, 936},
        {"\x81" "a", u"\u00811", false, false, 1252},
        {"\xFF\xFEn\0e\0"s, u"ne", false, false, 1252},
        {"\xFE\xFF\0N\0E"s, u"ne", false, true, 1252},
        {"\xFF\xFE=\xD8"s, std::u16string(1, char16_t(0xD83D)), false, false, 1252},
        {"\xF0\x9F\x98\x80", std::u16string(1, char16_t(0xD83D)), true, false, 1252},
        {"\xF0\x9F\x98\x80", u"\U0001F600", true, false, 1252},
        {"caf\xE9", u"café", false, true, 1252},
        {"CAF\xC9", u"café", false, true, 1252},
        {"aaaaaaaaaaaaaaaaaaaaaaaab", u"aaaaaaab", false, false, 1252},
        {"abc", u"", false, false, 1252},
        {"", u"a", false, false, 1252},
        {"\x5C\x7E", u"\\~", false, false, 932},
        // Characters with two encodings: either must be found.
        {"\x87\x54", u"\u2160", false, false, 932},
        {"\xFA\x4A", u"\u2160", false, false, 932},
        {"\xA2\xCC", u"\u5341", false, false, 950},
        {"\xA4\x51", u"\u5341", false, false, 950},
        // Read in small pieces: hits, sequences, pairs and marks cut apart.
        {"xxxxneedlexxxx", u"needle", false, false, 1252, 5},
        {"xxxxNEEDLExxxx", u"needle", false, true, 1252, 4},
        {"\xE4\xB8\xAD\xE6\x96\x87", u"中文", true, false, 1252, 4},
        {"needle needle \xC3", u"needle", true, false, 1252, 4},
        {"\xEF\xBB\xBF" "ab\xC3\xA9", u"bé", false, false, 1252, 4},
        {"abcd\xD6\xD0\xCE\xC4", u"中文", false, false, 936, 4},
        {"a \xD6\xD0 \xCE\xC4 \xD6\xD0\xCE\xC4", u"中文", false, false, 936, 5},
        {"\x81 \x81 b \x81\x40", u"b", false, false, 936, 4},
        {"aaaa\xD6\xD0 bbbb\0needle"s, u"needle", false, false, 936, 6},
        {"aaaab\xE9 ne", u"b\u00E9 ne", false, false, 1252, 4},
        {"\xFF\xFEn\0e\0e\0d\0"s, u"need", false, false, 1252, 5},
        {"\xFE\xFF\0a\0b\0c\0N\0E"s, u"cne", false, true, 1252, 7},
    };
    for (const DifferentialCase& c : cases) {
        const auto outcome = DecideBothWays(c, path);
        EXPECT_EQ(outcome.fast, outcome.literal) << Describe(c);
    }
}

TEST(TextMatcher, AgreesWithTheLiteralPathOnRandomCases) {
    TempFolder folder;
    const std::string path = folder / "f";
    const std::string bytePieces[] = {"a", "A", "b", "B", " ", "\r", "\n", "\0"s, "\xFF", "\xFE", "\xEF\xBB\xBF",
                                      "\xE4\xB8\xAD", "\xD6\xD0", "\x80", "\xC3\xA9", "\xC3", "\xED\xA0\x80",
                                      "\x81", "\x40", "\xF0\x9F\x98\x80",
                                      // one character, two encodings: 932's and 950's duplicates
                                      "\x87\x54", "\xFA\x4A", "\xA2\xCC", "\xA4\x51"};
    const char16_t unitPieces[] = {u'a', u'A', u'b', u'B', u' ', u'\r', u'\n', u'中', u'é', 0xFEFF, 0xD800,
                                   0xDE00, 0xD83D, u'Ö', 0xFFFD, u'@', 0x81, 0x2160, 0x5341};
    const int codePages[] = {1252, 936, 932, 950, 1251};
    // Pieces small enough to cut marks, sequences, pairs and hits.
    const std::size_t chunkSizes[] = {0, 4, 5, 6, 7, 9, 16};
    std::mt19937 random(12345);
    for (int round = 0; round < 3000; ++round) {
        DifferentialCase c;
        const int pieces = static_cast<int>(random() % 24);
        for (int i = 0; i < pieces; ++i) c.bytes += bytePieces[random() % std::size(bytePieces)];
        const int units = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < units; ++i) c.searchText += unitPieces[random() % std::size(unitPieces)];
        // Often search for a piece of the file itself, so that hits are common.
        if (random() % 2 == 0 && !c.bytes.empty()) {
            const std::size_t from = random() % c.bytes.size();
            const std::size_t length = 1 + random() % 4;
            c.searchText = testing::U16(c.bytes.substr(from, length));
        }
        c.useUtf8 = random() % 2;
        c.ignoreCase = random() % 2;
        c.codePage = codePages[random() % std::size(codePages)];
        c.chunkBytes = chunkSizes[random() % std::size(chunkSizes)];
        const auto outcome = DecideBothWays(c, path);
        ASSERT_EQ(outcome.fast, outcome.literal) << Describe(c);
    }
}

}  // namespace
}  // namespace textsearch
