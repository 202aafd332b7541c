#include "text_match.h"

#include <cstring>
#include <new>
#include <stdexcept>

#include "code_page.h"
#include "decoding.h"
#include "errors.h"
#include "file_reading.h"
#include "host_path.h"
#include "load_file_text.h"
#include "runtime.h"
#include "utf8.h"

namespace textsearch {

namespace {

bool IsSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// True when `text` pairs every surrogate.
bool SurrogatesPaired(std::u16string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!IsSurrogate(text[i])) continue;
        if (text[i] > 0xDBFF || i + 1 == text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) {
            return false;
        }
        ++i;
    }
    return true;
}

// Length of the run of ASCII bytes at the start of `p`, taken a word at a time.
std::size_t AsciiRunLength(const unsigned char* p, std::size_t n) {
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, p + i, 8);
        if ((word & 0x8080808080808080ULL) != 0) break;
    }
    while (i < n && p[i] < 0x80) ++i;
    return i;
}

bool IsAscii(const unsigned char* p, std::size_t n) { return AsciiRunLength(p, n) == n; }

bool IsWellFormedUtf8(const unsigned char* p, std::size_t n) {
    std::size_t i = AsciiRunLength(p, n);
    while (i < n) {
        char32_t cp;
        const std::size_t length = DecodeUtf8Sequence(p + i, n - i, cp);
        if (length == 0) return false;
        i += length;
        i += AsciiRunLength(p + i, n - i);
    }
    return true;
}

std::size_t UntilNul(const unsigned char* p, std::size_t n) {
    const void* nul = std::memchr(p, 0, n);
    return nul == nullptr ? n : static_cast<std::size_t>(static_cast<const unsigned char*>(nul) - p);
}

}  // namespace

bool LiteralFileContains(const std::u16string& path, const std::u16string& searchText, bool useUtf8,
                         bool ignoreCase) {
    std::u16string text = LoadFileText(path, useUtf8);
    if (ignoreCase) LowerCaseInPlace(text);
    return Pos(searchText, text) > 0;
}

TextMatcher::TextMatcher(std::u16string searchText, bool useUtf8, bool ignoreCase)
    : searchText_(std::move(searchText)), useUtf8_(useUtf8), ignoreCase_(ignoreCase) {
    literalOnly_ = searchText_.find_first_of(std::u16string_view(u"\r\n\0", 3)) != std::u16string::npos ||
                   !SurrogatesPaired(searchText_);
    if (literalOnly_) return;
    for (char16_t c : searchText_) asciiNeedle_ = asciiNeedle_ && c < 0x80;
    // With every surrogate paired, the host form is the plain UTF-8.
    utf8Needle_ = HostBytesFromText(searchText_);
    // Knuth-Morris-Pratt: linear however repetitive the text.
    unitKmp_.assign(searchText_.size() + 1, 0);
    std::size_t k = 0;
    for (std::size_t i = 1; i < searchText_.size(); ++i) {
        while (k > 0 && searchText_[i] != searchText_[k]) k = unitKmp_[k];
        if (searchText_[i] == searchText_[k]) ++k;
        unitKmp_[i + 1] = k;
    }
}

bool TextMatcher::ContainsUnits(const char16_t* units, std::size_t count) const {
    const std::size_t m = searchText_.size();
    std::size_t k = 0;
    for (std::size_t i = 0; i < count; ++i) {
        char16_t c = units[i];
        if (ignoreCase_ && c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
        while (k > 0 && c != searchText_[k]) k = unitKmp_[k];
        if (c == searchText_[k] && ++k == m) return true;
    }
    return false;
}

bool TextMatcher::ContainsBytes(const unsigned char* bytes, std::size_t size) {
    if (size < utf8Needle_.size()) return false;
    if (ignoreCase_) {
        folded_.resize(size);
        for (std::size_t i = 0; i < size; ++i) {
            const unsigned char b = bytes[i];
            folded_[i] = static_cast<unsigned char>(b >= 'A' && b <= 'Z' ? b + 32 : b);
        }
        bytes = folded_.data();
    }
    return memmem(bytes, size, utf8Needle_.data(), utf8Needle_.size()) != nullptr;
}

bool TextMatcher::DecodedContains(const unsigned char* bytes, std::size_t size, Decoding decoding) {
    DecodeBytes(decoding, bytes, size, decoded_);
    const std::size_t nul = decoded_.find(u'\0');
    return ContainsUnits(decoded_.data(), nul == std::u16string::npos ? decoded_.size() : nul);
}

bool TextMatcher::BytesContain(const unsigned char* bytes, std::size_t size) {
    const DecodingChoice choice = ChooseDecoding(bytes, size, useUtf8_);
    bytes += choice.markLength;
    size -= choice.markLength;
    switch (choice.decoding) {
        case Decoding::StrictUtf8:
            // Ill-formed anywhere, even after a NUL, means no text at all;
            // well-formed UTF-8 is found byte for byte.
            if (!IsWellFormedUtf8(bytes, size)) return false;
            return ContainsBytes(bytes, UntilNul(bytes, size));
        case Decoding::AnsiCodePage: {
            const std::size_t length = UntilNul(bytes, size);
            if (IsAscii(bytes, length) && AnsiCodePageKeepsAscii(AnsiCodePage())) {
                return asciiNeedle_ && ContainsBytes(bytes, length);
            }
            return DecodedContains(bytes, size, choice.decoding);
        }
        default:
            return DecodedContains(bytes, size, choice.decoding);
    }
}

bool TextMatcher::FileContains(const std::u16string& path) {
    if (literalOnly_) return LiteralFileContains(path, searchText_, useUtf8_, ignoreCase_);
    try {
        ReadOnlyFile file(path);
        // No text holds the empty search text; the file is still opened.
        if (searchText_.empty() || file.Size() == 0) return false;
        buffer_.resize(file.Size());
        const std::size_t delivered = file.Read(buffer_.data(), buffer_.size());
        // What a short read left out reads as zero bytes.
        std::memset(buffer_.data() + delivered, 0, buffer_.size() - delivered);
        const bool hit = BytesContain(buffer_.data(), buffer_.size());
        // A rare big file does not keep its memory for the rest of the search.
        constexpr std::size_t kKeptBytes = std::size_t{64} << 20;
        if (buffer_.capacity() > kKeptBytes) {
            buffer_ = {};
            folded_ = {};
            decoded_ = {};
        }
        return hit;
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    } catch (const std::length_error&) {
        throw EOutOfMemory();
    }
}

}  // namespace textsearch
