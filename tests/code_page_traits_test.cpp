// Where code-page text may be cut: the part before the cut must decode as it
// does within the whole, and the cut must stay near the end whatever the
// bytes, so that pieces stay small.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "textsearch/code_page.h"
#include "text/code_page_traits.h"
#include "text/decoding.h"

namespace textsearch {
namespace {

std::u16string Decode(int codePage, const std::string& bytes) {
    std::u16string out;
    Decoder(codePage).DecodeCodePage(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), out);
    return out;
}

// Checks one cut of `bytes` where a piece ending at `pieceEnd` would be cut.
void ExpectSoundCut(int codePage, const std::string& bytes, std::size_t pieceEnd) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t cut = CodePageCut(TraitsOfCodePage(codePage), data, pieceEnd);
    ASSERT_LE(cut, pieceEnd);
    ASSERT_GE(cut + 64, pieceEnd) << "code page " << codePage;
    EXPECT_EQ(Decode(codePage, bytes.substr(0, cut)) + Decode(codePage, bytes.substr(cut)), Decode(codePage, bytes))
        << "code page " << codePage << " cut " << cut << " of " << ::testing::PrintToString(bytes);
}

TEST(CodePageCut, PartsDecodeAsTheWholeOnRandomText) {
    // Lead bytes, trail bytes that are letters, bytes that end no pair.
    const std::string pieces[] = {"A", "z", "O", "\x81", "\xAC", "\x83", "\xFF", "\xFE", "\xA1", "\x80",
                                  " ", "\n", "0", "\x40", "\x7F", "\xE0", "\xC3"};
    std::mt19937 random(2024);
    for (const int codePage : SupportedCodePages()) {
        for (int round = 0; round < 300; ++round) {
            std::string bytes;
            const int length = 1 + static_cast<int>(random() % 150);
            for (int i = 0; i < length; ++i) bytes += pieces[random() % std::size(pieces)];
            ExpectSoundCut(codePage, bytes, 1 + random() % bytes.size());
        }
    }
}

TEST(CodePageCut, LongRunsWithoutAPlaceToCutStayBounded) {
    for (const int codePage : SupportedCodePages()) {
        for (const char byte : {'A', '\xFF', '\x81', '\xAC', '\xE9'}) {
            for (const std::size_t length : {std::size_t{4095}, std::size_t{4096}}) {
                const std::string run(length, byte);
                ExpectSoundCut(codePage, run + "tail", length);
            }
        }
    }
}

// Plain ASCII text is searched as its bytes before any page's converter is
// loaded: every byte it may hold must read as itself in every page, and no
// other byte may pass, wherever it stands (in the vector part or the tail).
TEST(PlainAsciiText, IsWhatEveryPageReadsAsItself) {
    const std::string plain = "int main(void)\t{\r\n\v\f return 0; }  // ~ plain text of the usual kind";
    ASSERT_TRUE(IsPlainAsciiText(reinterpret_cast<const unsigned char*>(plain.data()), plain.size()));
    for (int value = 0; value < 256; ++value) {
        const char byte = static_cast<char>(value);
        const bool plainByte = (value >= 0x20 && value <= 0x7E) || (value >= 0x09 && value <= 0x0D);
        for (const std::size_t at : {std::size_t{0}, std::size_t{15}, std::size_t{16}, std::size_t{33},
                                     plain.size() - 1}) {
            std::string text = plain;
            text[at] = byte;
            EXPECT_EQ(IsPlainAsciiText(reinterpret_cast<const unsigned char*>(text.data()), text.size()), plainByte)
                << "byte " << value << " at " << at;
        }
        if (!plainByte) continue;
        for (const int codePage : SupportedCodePages()) {
            EXPECT_EQ(Decode(codePage, std::string(1, byte)), std::u16string(1, static_cast<char16_t>(value)))
                << "byte " << value << " in code page " << codePage;
        }
    }
}

}  // namespace
}  // namespace textsearch
