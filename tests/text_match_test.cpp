// The fast matcher must decide every file exactly as the literal path does.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include <random>
#include <span>

#include "textsearch/code_page.h"
#include "text/code_page_traits.h"
#include "text/decoding.h"
#include "differential.h"
#include "page_cache.h"
#include "test_support.h"
#include "match/text_match.h"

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
           " ignoreCase=" + std::to_string(c.ignoreCase) + " cp=" + std::to_string(c.codePage) + " chunk=" + std::to_string(c.chunkBytes) + " block=" + std::to_string(c.blockBytes);
}

// Counts the requests that wait for the storage, and those timed.
class WaitCounter : public DiskWaits {
public:
    void WaitBegins() override { ++begun; }
    void WaitEnds() override { ++ended; }
    bool StorageIsSlow() const override { return slow; }
    void Took(std::chrono::nanoseconds, std::size_t) override { ++timed; }
    int begun = 0, ended = 0, timed = 0;
    bool slow = false;
};

// A file that is not in the page cache is read all the same, each wait for
// the disk told before and after; one in the cache is read without a word,
// but for its opening, which is timed, and taken as a wait once the storage
// is found slow: only the opening cannot tell beforehand.
TEST(TextMatcher, TellsEachReadThatWaitsForTheDisk) {
    TempFolder tree;
    std::string large(3 * TextMatcher::kChunkBytes, 'x');
    large += "needle";
    const std::string path = tree.Write("large.txt", large);
    WaitCounter waits;
    TextMatcher matcher(u"needle", false, false, 1252, TextMatcher::kChunkBytes, LargeFiles(), nullptr, &waits);
    // On a busy machine the page may be back before it is read (seen once
    // in some hundred runs, under load): the cold read is tried again.
    for (int tries = 0; tries < 3 && (tries == 0 || waits.begun == 0); ++tries) {
        if (!testing::EvictFromPageCache(tree.path())) GTEST_SKIP() << "the page cache cannot be emptied here";
        EXPECT_TRUE(matcher.FileContains(testing::U16(path)));
    }
    EXPECT_GE(waits.begun, 1);
    EXPECT_EQ(waits.ended, waits.begun);
    EXPECT_GE(waits.timed, waits.begun + 1) << "the opening was not timed";
    // The kernel may hold a cached page locked for a moment (reclaim,
    // compaction: seen once under a loaded sanitizer run), and then even a
    // read from the page cache cannot be taken without waiting: of three
    // reads of the cached file, one must tell of no wait but the opening's.
    const auto waitsOfAWarmSearch = [&] {
        int fewest = 1000;
        for (int tries = 0; tries < 3 && fewest > (waits.slow ? 1 : 0); ++tries) {
            const int before = waits.begun;
            EXPECT_TRUE(matcher.FileContains(testing::U16(path)));
            fewest = std::min(fewest, waits.begun - before);
        }
        return fewest;
    };
    EXPECT_EQ(waitsOfAWarmSearch(), 0) << "a read from the page cache waited";
    waits.slow = true;
    EXPECT_EQ(waitsOfAWarmSearch(), 1) << "on slow storage only the opening counts as a wait here";
    EXPECT_EQ(waits.ended, waits.begun);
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
        // ASCII bytes that a page may read as other controls (ICU's 932 does).
        {"x\x1Ay\x7F", u"x\x1Ay\x7F", false, false, 932},
        {"x\x1Ay\x7F", u"x\x1Cy\x1A", false, false, 932},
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
        // Ignoring case folds letters, never the second byte of a character.
        {"\xB3\x6F\xAC\x4F\xB4\xFA\xB8\xD5\n", u"是", false, true, 950},
        {"\xB3\x6F\xAC\x4F\xB4\xFA\xB8\xD5\n", u"這是", false, true, 950},
        {"\xAC\x6F", u"是", false, true, 950},
        {"\x83\x41\x81\x49", u"ア！", false, true, 932},
        {"\x83\x61", u"ア", false, true, 932},
        {"\xC9\xCF\xBA\xCD", u"上和", false, true, 936},
        {"x\xB0\x41", u"X\uAC02", false, true, 949},
        // Search texts with line ends, NUL or half a surrogate pair.
        {"ab\rcd", u"b\r\nc", false, false, 1252},
        {"ab\r\ncd", u"b\r\nc", false, false, 1252, 4},
        {"ab\r\ncd", u"b\r\nc", false, false, 1252, 5},
        {"ab\n\rcd", u"\n\r", false, false, 1252},
        {"ab\n", u"b\r", false, false, 936, 4},
        {"ab", u"b\r\n", false, false, 936},
        {"ab\0cd", u"b\r\n", false, false, 1252},
        {"ab\rcd", u"\rc", false, false, 1252},
        {"a\xD6\xD0\nb", u"\u4E2D\r\nb", false, false, 936, 4},
        {"\xFF\xFE" "a\0\n\0b\0"s, u"a\r\nb", false, false, 1252, 5},
        {"\xFF\xFE" "a\0\r\0"s, u"a\r\n", false, false, 1252},
        {"a\r\nb", u"a\r\nb", true, false, 1252, 4},
        {"A\nB", u"a\r\nb", true, true, 1252},
        {"a\0b", std::u16string(u"a\0b", 3), false, false, 1252},
        {"\xF0\x9F\x98\x80x", u"\xDE00x", true, false, 1252},
        {"\xF0\x9F\x98\x80x", u"\xDE00y", true, false, 1252, 5},
        {"x\xF0\x9F\x98\x80", u"x\xD83D", false, false, 1252, 4},
        {"\xF0\x9F\x98\x80", u"\xD83D\xD83D", true, false, 1252},
        {"\xFF\xFE\x3D\xD8x\0"s, u"\xD83Dx", false, false, 1252},
        {"\xE9", u"\xDCE9", false, false, 1252},
        // Long runs without a byte below 0x40, cut into pieces.
        {std::string(300, '\xFF') + "\xD6\xD0", u"\u4E2D", false, false, 936, 16},
        {std::string(301, 'A') + "\xD6\xD0", u"a\u4E2D", false, true, 936, 16},
        {std::string(301, '\x81') + "\x40", u"\u4E02", false, false, 936, 16},
        {std::string(300, '\x81') + "\x40", u"\u4E02", false, false, 936, 16},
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
                                      "\x87\x54", "\xFA\x4A", "\xA2\xCC", "\xA4\x51",
                                      // second bytes that are letters: 是 in 950, ア and ！ in 932
                                      "\xAC\x4F", "\x83\x41", "\x81\x49",
                                      // runs that give a piece no place to cut
                                      std::string(70, '\xFF'), std::string(70, 'a'), std::string(71, '\x81')};
    const char16_t unitPieces[] = {u'a', u'A', u'b', u'B', u' ', u'\r', u'\n', u'中', u'é', 0xFEFF, 0xD800,
                                   0xDE00, 0xD83D, u'Ö', 0xFFFD, u'@', 0x81, 0x2160, 0x5341, u'\0', 0xDCE9,
                                   u'是', u'ア', u'！'};
    const std::span<const int> codePages = SupportedCodePages();
    // Pieces small enough to cut marks, sequences, pairs and hits.
    const std::size_t chunkSizes[] = {0, 4, 5, 6, 7, 9, 16};
    std::mt19937 random(12345);
    for (int round = 0; round < 6000; ++round) {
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
        c.codePage = codePages[random() % codePages.size()];
        c.chunkBytes = chunkSizes[random() % std::size(chunkSizes)];
        // Now and then three threads search the file in small blocks.
        const std::size_t blockSizes[] = {0, 0, 0, 1, 2, 3, 5, 8};
        c.blockBytes = blockSizes[random() % std::size(blockSizes)];
        const auto outcome = DecideBothWays(c, path);
        ASSERT_EQ(outcome.fast, outcome.literal) << Describe(c);
    }
}

// Texts of a few hundred bytes and more, in a code page, UTF-8 or UTF-16,
// where the NUL that ends the text, if any, stands anywhere (mostly beyond the first bytes, which are looked
// at for one first), the search text before it, after it, across it, across
// the end of a piece, or nowhere; in pieces of every size from one that
// cuts the hit to the whole file.
TEST(TextMatcher, AgreesWithTheLiteralPathWhereALateNulEndsTheText) {
    TempFolder folder;
    const std::string path = folder / "f";
    // Also a line end, which puts the text's line ends in CR LF form, and a
    // letter that is not ASCII, which its bytes cannot decide.
    const std::u16string searchTexts[] = {u"needle", u"n", u"N", u"ne", u"eedl", u"needle needle needle",
                                          u"needle\n", u"n\u00E9"};
    const std::string hitTexts[] = {"needle", "NEEDLE", "needle\n", "needle\r\n", "n\xE9"};
    const std::size_t chunkSizes[] = {0, 255, 256, 257, 300, 600, 1000};
    const int codePages[] = {1252, 936, 1251};
    std::mt19937 random(777);
    for (int round = 0; round < 3000; ++round) {
        DifferentialCase c;
        const std::size_t size = 200 + random() % 1800;
        c.bytes.assign(size, ' ');
        const std::string filler = "abcdefghijklmopqrstuvwxyz \n";  // no 'n', which the hits bring
        for (char& b : c.bytes) b = filler[random() % filler.size()];
        c.searchText = searchTexts[random() % std::size(searchTexts)];
        const std::string& hit = hitTexts[random() % std::size(hitTexts)];
        for (int hits = static_cast<int>(random() % 3); hits > 0; --hits) {
            c.bytes.replace(random() % (size - hit.size()), hit.size(), hit);
        }
        c.chunkBytes = chunkSizes[random() % std::size(chunkSizes)];
        if (c.chunkBytes != 0 && c.chunkBytes + hit.size() < size && random() % 2 == 0) {
            c.bytes.replace(c.chunkBytes - 1 - random() % (hit.size() - 1), hit.size(), hit);  // across a piece's end
        }
        if (random() % 4 != 0) c.bytes[random() % size] = '\0';
        if (random() % 8 == 0) c.bytes.replace(size - 3, 3, "\xE4\xB8\xAD");  // not every piece ASCII
        if (random() % 3 == 0) {
            // In UTF-16, each byte its own unit; now and then a unit whose
            // bytes are "ne" or "NE", which is no hit.
            const bool bigEndian = random() % 2 == 0;
            std::string units = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
            for (const char b : c.bytes) {
                const bool disguised = random() % 50 == 0;
                const char high = disguised ? (b == 'n' ? 'e' : 'E') : '\0';
                const char low = disguised ? (b == 'n' ? 'n' : 'N') : b;
                units += bigEndian ? std::string{high, low} : std::string{low, high};
            }
            c.bytes = units;
        }
        c.useUtf8 = random() % 2;
        c.ignoreCase = random() % 2;
        c.codePage = codePages[random() % std::size(codePages)];
        const auto outcome = DecideBothWays(c, path);
        ASSERT_EQ(outcome.fast, outcome.literal) << Describe(c);
    }
}

// Every two-byte character whose second byte is an ASCII letter, in every
// double-byte page, is found with and without ignoring case.
TEST(TextMatcher, FindsEveryDoubleByteCharacterWithALetterForSecondByte) {
    TempFolder folder;
    for (const int codePage : SupportedCodePages()) {
        const CodePageTraits& traits = TraitsOfCodePage(codePage);
        if (traits.everyByteAlone) continue;
        Decoder decoder(codePage);
        std::string bytes;
        std::u16string characters;
        for (int lead = 0x80; lead < 0x100; ++lead) {
            for (int second = 0; second < 0x80; ++second) {
                if (!((second >= 'A' && second <= 'Z') || (second >= 'a' && second <= 'z'))) continue;
                if (!traits.pairJoins[static_cast<std::size_t>(lead << 8 | second)]) continue;
                const unsigned char pair[2] = {static_cast<unsigned char>(lead), static_cast<unsigned char>(second)};
                std::u16string reads;
                decoder.DecodeCodePage(pair, 2, reads);
                if (reads.size() != 1) continue;
                bytes.append(reinterpret_cast<const char*>(pair), 2);
                bytes += ' ';
                characters += reads;
            }
        }
        ASSERT_GT(characters.size(), 100u) << codePage;
        const std::u16string file = testing::U16(folder.Write("cp" + std::to_string(codePage), bytes));
        for (const bool ignoreCase : {false, true}) {
            for (const char16_t c : characters) {
                TextMatcher one(std::u16string(1, c), false, ignoreCase, codePage);
                ASSERT_TRUE(one.FileContains(file)) << "code page " << codePage << " U+" << std::hex << int(c)
                                                    << " ignoreCase " << ignoreCase;
            }
        }
    }
}

}  // namespace
}  // namespace textsearch
