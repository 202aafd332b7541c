/*
 * Converts between the host's name bytes and UTF-16 text without losing a byte. Well-formed UTF-8
 * becomes ordinary characters, and a byte outside such a sequence becomes a lone low surrogate,
 * which the way back turns into the same byte again. The functions that return a string only
 * reserve room and leave the work to the appending ones.
 */
#include "textsearch/host_path.h"

#include "unicode/utf8.h"

namespace textsearch {

void AppendTextFromHostBytes(std::string_view bytes, std::u16string& out) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        if (p[i] < 0x80) {
            out.push_back(p[i]);
            ++i;
            continue;
        }
        char32_t cp = 0;
        const std::size_t len = DecodeUtf8Sequence(p + i, n - i, cp);
        if (len == 0) {
            // Only 0x80-0xFF get here, so the unit lies in U+DC80-U+DCFF: byte 0xFF becomes
            // U+DCFF.
            out.push_back(static_cast<char16_t>(0xDC00 + p[i]));
            ++i;
            continue;
        }
        AppendUtf16(cp, out);
        i += len;
    }
}

std::u16string TextFromHostBytes(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    AppendTextFromHostBytes(bytes, out);
    return out;
}

std::string HostBytesFromText(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    AppendHostBytesFromText(text, out);
    return out;
}

void AppendHostBytesFromText(std::u16string_view text, std::string& out) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= 0xDC80 && c <= 0xDCFF) {
            out.push_back(static_cast<char>(c - 0xDC00));
            continue;
        }
        char32_t cp = c;
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
            // Skips the low half, which the escape test above would otherwise take for a raw byte.
            ++i;
        }
        AppendUtf8(cp, out);
    }
}

}  // namespace textsearch
