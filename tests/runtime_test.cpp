/*
 * Pins down the string and path helpers with small tables of inputs and expected results.
 * Expectations for extensions and paths differ by platform, because the characters that end a name
 * do. The last test holds the conversion between host file names and UTF-16 to being lossless,
 * even for bytes that are not UTF-8.
 */
#include <gtest/gtest.h>

#include "textsearch/host_path.h"
#include "textsearch/runtime.h"
#include "test_support.h"

namespace textsearch {
namespace {

using testing::U16;

TEST(LowerCase, FoldsOnlyAsciiLetters) {
    // The signs @, [, ` and { are the direct neighbours of A to Z and a to z, so a range off by
    // one shows here.
    EXPECT_EQ(LowerCase(u"ABC xyz @[`{ 09"), u"abc xyz @[`{ 09");
    // Non-ASCII letters, full-width Latin and surrogates stay as they are.
    EXPECT_EQ(LowerCase(U16("ÄÖÜ Ａ É")), U16("ÄÖÜ Ａ É"));
    // The Z stands between two unpaired surrogates, which must pass through unchanged.
    EXPECT_EQ(LowerCase(std::u16string(u"\xD800Z\xDC00", 3)), std::u16string(u"\xD800z\xDC00", 3));
}

TEST(Pos, FindsFirstOccurrenceOneBased) {
    struct Case { std::u16string_view sub, text; std::size_t expected; };
    // Zero means not found, and an empty sub is never found, unlike with the standard find. For
    // aab in aaab the match fails at position 1 on the third letter and succeeds at 2, overlapping
    // the failed try.
    const Case cases[] = {
        {u"a", u"a", 1},       {u"b", u"abcb", 2}, {u"cb", u"abcb", 3}, {u"x", u"abc", 0},
        {u"", u"abc", 0},      {u"abc", u"", 0},   {u"", u"", 0},       {u"abcd", u"abc", 0},
        {u"A", u"a", 0},       {u"aab", u"aaab", 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Pos(c.sub, c.text), c.expected) << testing::U8(c.sub) << " in " << testing::U8(c.text);
    }
}

TEST(ExtractFileExt, TakesFromTheLastDot) {
    struct Case { std::u16string_view name, extension; };
    const Case cases[] = {
        {u"a.txt", u".txt"},      {u"a.tar.gz", u".gz"}, {u".profile", u".profile"},
        {u"README", u""},         {u"name.", u"."},      {u"..old", u".old"},
#ifdef _WIN32
        // A backslash or a colon ends the name; a slash is nothing special.
        {u"a.b\\c", u""},          {u"a.b:c", u""},       {u"dir.d/file", u".d/file"},
        {u"dir\\file.c", u".c"},    {u"C:file.c", u".c"},
#else
        // A backslash or colon is an ordinary character of a POSIX name.
        {u"a.b\\c", u".b\\c"},    {u"a.b:c", u".b:c"},   {u"dir.d/file", u""},
        {u"dir/file.c", u".c"},
#endif
    };
    for (const Case& c : cases) EXPECT_EQ(ExtractFileExt(c.name), c.extension) << testing::U8(c.name);
}

TEST(ExtractFilePath, KeepsUpToTheLastSeparator) {
    EXPECT_EQ(ExtractFilePath(u"plain"), u"");
#ifdef _WIN32
    EXPECT_EQ(ExtractFilePath(u"C:\\Windows\\x.txt"), u"C:\\Windows\\");
    EXPECT_EQ(ExtractFilePath(u"C:x.txt"), u"C:");
    // The slashes do not separate here, so the colon is the last separator.
    EXPECT_EQ(ExtractFilePath(u"https://example.org/"), u"https:");
    EXPECT_EQ(ExtractFilePath(u"\\"), u"\\");
#else
    EXPECT_EQ(ExtractFilePath(u"/usr/share/x.txt"), u"/usr/share/");
    EXPECT_EQ(ExtractFilePath(u"https://example.org/"), u"https://example.org/");
    EXPECT_EQ(ExtractFilePath(u"/"), u"/");
#endif
}

TEST(HostPath, NamesRoundTripByteForByte) {
    // Besides valid names, these hold a sequence cut short, an encoded surrogate, a value above
    // U+10FFFF and an overlong slash, all ill-formed UTF-8.
    const std::string names[] = {
        "plain.txt", "中文.txt", "\xD6\xD0\xCE\xC4.txt" /* GBK */, "\xFF\xFE", "a\xC3", "\xED\xA0\x80",
        "\xF4\x90\x80\x80", "\xC0\xAF", "emoji \xF0\x9F\x98\x80",
    };
    for (const std::string& name : names) {
        EXPECT_EQ(HostBytesFromText(TextFromHostBytes(name)), name);
    }
    // A byte that does not decode becomes 0xDC00 plus its value, so 0xD6 gives 0xDCD6, a lone low
    // surrogate that valid UTF-8 cannot yield.
    EXPECT_EQ(TextFromHostBytes("\xD6\xD0"), std::u16string(u"\xDCD6\xDCD0"));
    EXPECT_EQ(TextFromHostBytes("中"), u"中");
    EXPECT_EQ(TextFromHostBytes("\xF0\x9F\x98\x80"), u"\U0001F600");
}

}  // namespace
}  // namespace textsearch
