/*
 * Each test writes bytes to a temporary file, loads it with LoadFileText and compares the UTF-16
 * result or the EFOpenError it throws. A table fixes how marks, the UTF-8 setting, line ends and
 * zero bytes decide the text; random input then checks what must hold for any text. Failures to
 * open and odd file names come last, on POSIX hosts only.
 */
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <random>

#include "textsearch/code_page.h"
#include "textsearch/errors.h"
#include "text/load_file_text.h"
#include "test_support.h"

namespace textsearch {
namespace {

using testing::TempFolder;
using testing::U16;
using testing::U8;

using namespace std::string_literals;

// Which values of useUtf8 a row runs with: both, only false, or only true.
enum class Mode { Either, Clear, Set };

struct DecodingCase {
    std::string bytes;
    Mode mode;
    std::u16string text;
};

class LoadFileTextTest : public ::testing::Test {
protected:
    // Every call writes the same f.txt again, so a result must be compared before the next call
    // only if it depends on the file.
    std::u16string Load(const std::string& bytes, bool useUtf8, int codePage = 1252) {
        return LoadFileText(U16(folder.Write("f.txt", bytes)), useUtf8, codePage);
    }
    TempFolder folder;
};

TEST_F(LoadFileTextTest, DecodingSplitAndJoin) {
    // Each line comes back ended by CR LF, whether or not the file ended its last one. CR LF
    // counts as one end but LF CR as two, so "a\n\rb" gives "a", an empty line and "b". The s
    // suffix keeps bytes after a zero in the literal, and a literal is split after \xBF so that
    // the "a" is not read as another hex digit. A UTF-8 mark decides the decoding even with
    // useUtf8 false, and ill-formed UTF-8 gives an empty text, not the part before the bad byte.
    const DecodingCase cases[] = {
        {"", Mode::Either, u""},
        {"abc", Mode::Either, u"abc\r\n"},
        {"a\r\nb\r\n", Mode::Either, u"a\r\nb\r\n"},
        {"a\r\n\r\n", Mode::Either, u"a\r\n\r\n"},
        {"a\nb\rc", Mode::Either, u"a\r\nb\r\nc\r\n"},
        {"a\n\rb", Mode::Either, u"a\r\n\r\nb\r\n"},
        {"a\r\r\nb", Mode::Either, u"a\r\n\r\nb\r\n"},
        {"\r", Mode::Either, u"\r\n"},
        {"a\0b\r\nc"s, Mode::Either, u"a\r\n"},
        {"\0ab"s, Mode::Either, u""},
        {"\xEF\xBB\xBF", Mode::Either, u""},
        {"\xEF\xBB\xBF" "a", Mode::Either, u"a\r\n"},
        {"\xEF\xBB\xBF\xEF\xBB\xBF" "a", Mode::Either, u"\uFEFFa\r\n"},
        {"\xEF\xBB\xBF" "a\xFF", Mode::Either, u""},
        {"\xFF\xFE" "a\0b\0"s, Mode::Clear, u"ab\r\n"},
        {"\xFF\xFE" "a\0b\0"s, Mode::Set, u""},
        {"\xFE\xFF\0a\0b"s, Mode::Clear, u"ab\r\n"},
        {"\xFF\xFE" "a\0b"s, Mode::Clear, u"a\r\n"},
        {"\xFF\xFE" "a", Mode::Clear, u""},
        {"\xFF\xFE\0\0a\0\0\0"s, Mode::Clear, u""},
        {"a\0b\0"s, Mode::Either, u"a\r\n"},
        {"\xC3\xA9", Mode::Set, u"\u00E9\r\n"},
        {"\xE9", Mode::Set, u""},
        {"\xE9", Mode::Clear, u"\u00E9\r\n"},
        {"\xEF\xBB", Mode::Set, u""},
        {"\xEF\xBB", Mode::Clear, u"\u00EF\u00BB\r\n"},
        {"\xFF", Mode::Clear, u"\u00FF\r\n"},
        {"\xFF", Mode::Set, u""},
        // UTF-16 without a mark stops at its first zero byte.
        {"a\0b\0"s, Mode::Clear, u"a\r\n"},
        {"\0a\0b"s, Mode::Clear, u""},
        // UTF-32 little-endian with its mark: the first unit after FF FE is 0.
        {"\xFF\xFE\0\0a\0\0\0"s, Mode::Set, u""},
        // Lone surrogates in UTF-16 pass unchanged; astral UTF-8 becomes a pair.
        {"\xFF\xFE\x00\xD8x\0"s, Mode::Clear, u"\xD800x\r\n"},
        {"\xF0\x9F\x98\x80", Mode::Set, u"\U0001F600\r\n"},
        // Not well-formed: overlong, encoded surrogate, above U+10FFFF, stray
        // and missing continuation bytes.
        {"ok\xC0\xAF", Mode::Set, u""},
        {"ok\xED\xA0\x80", Mode::Set, u""},
        {"ok\xF4\x90\x80\x80", Mode::Set, u""},
        {"ok\x80", Mode::Set, u""},
        {"ok\xE4\xB8", Mode::Set, u""},
    };
    for (const DecodingCase& c : cases) {
        for (const bool useUtf8 : {false, true}) {
            if ((c.mode == Mode::Clear && useUtf8) || (c.mode == Mode::Set && !useUtf8)) continue;
            EXPECT_EQ(Load(c.bytes, useUtf8), c.text)
                << ::testing::PrintToString(c.bytes) << " UseUtf8=" << useUtf8;
        }
    }
}

TEST_F(LoadFileTextTest, CodePageDecidesTheUnmarkedText) {
    const std::string gbk = "\xD6\xD0\xCE\xC4";  // 中文 in GBK
    // The same four bytes are two characters in 936 and four in 1252, so a code page that was
    // ignored would show.
    EXPECT_EQ(Load(gbk, false, 936), U16("中文\r\n"));
    EXPECT_EQ(Load("\xCF\xF0\xE8", false, 1251), U16("При\r\n"));
    EXPECT_EQ(Load(gbk, false, 1252), U16("ÖÐÎÄ\r\n"));
    // A zero byte still ends the text in a double-byte code page.
    EXPECT_EQ(Load("\xD6\xD0\0\xCE\xC4"s, false, 936), U16("中\r\n"));
    // Without a code page of its own, the one the system implies.
    const std::string path = folder.Write("g.txt", gbk);
    // The two calls are compared with each other, since the system's code page differs between
    // hosts.
    EXPECT_EQ(LoadFileText(U16(path), false), LoadFileText(U16(path), false, SystemAnsiCodePage()));
}

TEST_F(LoadFileTextTest, ResultSplitsAndJoinsBackUnchanged) {
    // A fixed seed gives the same 200 inputs on every run, so a failure can be repeated.
    std::mt19937 random(7);
    const char alphabet[] = {'a', 'B', '\r', '\n', ' ', '\0', '\xE9'};
    for (int round = 0; round < 200; ++round) {
        std::string bytes;
        const int length = static_cast<int>(random() % 40);
        for (int i = 0; i < length; ++i) bytes += alphabet[random() % sizeof alphabet];
        const std::u16string text = Load(bytes, false);
        // Holds only if the loaded text has no lone CR or LF and ends its last line, as splitting
        // and joining would otherwise change it.
        EXPECT_EQ(JoinLines(SplitLines(text)), text);
        EXPECT_EQ(text.find(u'\0'), std::u16string::npos);
        // Empty is a valid result here: the length may be 0, or the first byte a zero.
        if (!text.empty()) {
            EXPECT_TRUE(text.ends_with(u"\r\n"));
        }
    }
}

#ifndef _WIN32
// Links, named pipes and names that are not UTF-8 are POSIX matters.

TEST_F(LoadFileTextTest, FilesThatCannotBeOpened) {
    ASSERT_EQ(symlink("nowhere", (folder / "dangling").c_str()), 0);
    // Nothing ever writes to this pipe, so a plain blocking open for reading would hang the test
    // instead of failing.
    ASSERT_EQ(mkfifo((folder / "pipe").c_str(), 0600), 0);
    folder.MakeFolder("sub");
    struct Case { std::string path; std::string reason; };
    const Case cases[] = {
        {folder / "missing.txt", "No such file or directory"},
        {folder / "dangling", "No such file or directory"},
        {folder / "pipe", "Not a regular file"},
        {folder / "sub", "Is a directory"},
    };
    for (const Case& c : cases) {
        try {
            LoadFileText(U16(c.path), false);
            // Reached only if nothing was thrown; it records the failure and lets the remaining
            // cases run.
            ADD_FAILURE() << c.path << " loaded";
        } catch (const EFOpenError& e) {
            EXPECT_EQ(U8(e.Message()), "Cannot open file \"" + c.path + "\". " + c.reason);
        }
    }
}

TEST_F(LoadFileTextTest, OpenErrorNamesTheAbsolutePath) {
    // The relative path below is resolved against this folder, so the message can be checked in
    // full.
    const testing::CurrentFolder inside(folder.path());
    try {
        LoadFileText(u"rel/missing.txt", false);
        ADD_FAILURE() << "loaded";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(U8(e.Message()), "Cannot open file \"" + folder.path() + "/rel/missing.txt\". No such file or directory");
    }
}

TEST_F(LoadFileTextTest, NameThatIsNotUtf8Opens) {
    // D6 opens a two-byte UTF-8 sequence, but D0 cannot continue it. The name must therefore
    // survive the way through UTF-16 and back to the very same bytes, or the open would fail.
    const std::string path = folder.Write("\xD6\xD0.txt", "hit");
    EXPECT_EQ(LoadFileText(U16(path), false), u"hit\r\n");
}

#endif

}  // namespace
}  // namespace textsearch
