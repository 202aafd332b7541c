/*
 * Picks a decoding from a file's first bytes and routes the bytes to the matching conversion.
 * ChooseDecoding returns the mark's length beside the decoding, and the caller must step past that
 * many bytes itself, since Decode converts all it is given. UTF-16 is put together here; strict
 * UTF-8 and the code page go to the host's conversions.
 */
#include "text/decoding.h"

#include <cstring>
#include <string_view>


namespace textsearch {

namespace {

bool BeginsWith(const unsigned char* bytes, std::size_t size, std::string_view mark) {
    return size >= mark.size() && std::memcmp(bytes, mark.data(), mark.size()) == 0;
}

constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

void DecodeUtf16(const unsigned char* bytes, std::size_t size, bool bigEndian,
                 std::u16string& out) {
    const std::size_t units = size / 2;
    out.resize(units);
    // Index of the more significant byte in a pair: little-endian 41 00 becomes bytes[1] << 8 |
    // bytes[0] = 0x0041, whatever the machine's own byte order.
    const int high = bigEndian ? 0 : 1;
    for (std::size_t i = 0; i < units; ++i) {
        out[i] = static_cast<char16_t>(bytes[2 * i + high] << 8 | bytes[2 * i + 1 - high]);
    }
}

}  // namespace

DecodingChoice ChooseDecoding(const unsigned char* bytes, std::size_t size, bool useUtf8) {
    const bool utf8Mark = BeginsWith(bytes, size, kUtf8Mark);
    // Tested before the UTF-16 marks, so with useUtf8 set FF FE counts as content, which is
    // ill-formed UTF-8.
    if (useUtf8) return {Decoding::StrictUtf8, utf8Mark ? kUtf8Mark.size() : 0};
    if (BeginsWith(bytes, size, kUtf16LeMark)) return {Decoding::Utf16LittleEndian, 2};
    if (BeginsWith(bytes, size, kUtf16BeMark)) return {Decoding::Utf16BigEndian, 2};
    if (utf8Mark) return {Decoding::StrictUtf8, kUtf8Mark.size()};
    return {Decoding::AnsiCodePage, 0};
}

void Decoder::Decode(Decoding decoding, const unsigned char* bytes, std::size_t size, std::u16string& out) {
    switch (decoding) {
        case Decoding::Utf16LittleEndian: DecodeUtf16(bytes, size, false, out); return;
        case Decoding::Utf16BigEndian: DecodeUtf16(bytes, size, true, out); return;
        case Decoding::StrictUtf8: DecodeStrictUtf8(bytes, size, out); return;
        case Decoding::AnsiCodePage: DecodeCodePage(bytes, size, out); return;
    }
}

}  // namespace textsearch
