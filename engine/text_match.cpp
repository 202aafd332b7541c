#include "text_match.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

#include "chunk_reader.h"
#include "code_page.h"
#include "code_page_traits.h"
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

bool IsAscii(const unsigned char* p, std::size_t n) { return AsciiRunLength(p, n) == n; }

std::size_t UntilNul(const unsigned char* p, std::size_t n) {
    const void* nul = std::memchr(p, 0, n);
    return nul == nullptr ? n : static_cast<std::size_t>(static_cast<const unsigned char*>(nul) - p);
}

std::size_t UntilNul(const std::u16string& text) {
    const std::size_t nul = text.find(u'\0');
    return nul == std::u16string::npos ? text.size() : nul;
}

// One file's search across its pieces: the pieces are fed in order and a hit
// may span them.
class PieceSearch {
public:
    PieceSearch(const KmpMatcher& stream, const ByteSearcher& bytes, bool bytesCanHit)
        : stream_(stream), bytes_(bytes), bytesCanHit_(bytesCanHit) {}

    bool FeedUnits(const char16_t* units, std::size_t count) { return stream_.Advance(state_, units, count); }

    // Bytes that read as themselves: searched in place, with the resumable
    // matcher only at the two ends, where a hit may cross into a
    // neighbouring piece.
    bool FeedBytes(const unsigned char* bytes, std::size_t count) {
        const std::size_t reach = stream_.NeedleSize() - 1;
        const std::size_t head = std::min(count, reach);
        const bool carried = state_ > 0;
        if (carried && stream_.Advance(state_, bytes, head)) return true;
        if (bytesCanHit_ && bytes_.Occurs(bytes, count)) return true;
        if (!carried || count > head) {
            // With no hit, the state depends only on the last `reach` units.
            const std::size_t tail = std::min(count, reach);
            state_ = 0;
            stream_.Advance(state_, bytes + count - tail, tail);
        }
        return false;
    }

private:
    const KmpMatcher& stream_;
    const ByteSearcher& bytes_;
    bool bytesCanHit_;
    std::size_t state_ = 0;
};

}  // namespace

bool LiteralFileContains(const std::u16string& path, const std::u16string& searchText, bool useUtf8,
                         bool ignoreCase) {
    std::u16string text = LoadFileText(path, useUtf8);
    if (ignoreCase) LowerCaseInPlace(text);
    return Pos(searchText, text) > 0;
}

TextMatcher::TextMatcher(std::u16string searchText, bool useUtf8, bool ignoreCase, std::size_t chunkBytes)
    : searchText_(std::move(searchText)), useUtf8_(useUtf8), ignoreCase_(ignoreCase), chunkBytes_(chunkBytes) {
    literalOnly_ = searchText_.find_first_of(std::u16string_view(u"\r\n\0", 3)) != std::u16string::npos ||
                   !SurrogatesPaired(searchText_);
    if (literalOnly_) return;
    for (char16_t c : searchText_) {
        asciiNeedle_ = asciiNeedle_ && c < 0x80;
        printableNeedle_ = printableNeedle_ && c >= 0x20 && c <= 0x7E;
    }
    // With every surrogate paired, the host form is the plain UTF-8.
    utf8Needle_ = ByteSearcher(HostBytesFromText(searchText_), ignoreCase_);
    unitNeedle_ = KmpMatcher(searchText_, ignoreCase_);
}

bool TextMatcher::ScanStrictUtf8(ChunkReader& reader, std::size_t filled, std::size_t from) {
    PieceSearch search(utf8Needle_.Kmp(), utf8Needle_, true);
    bool hit = false;
    for (;;) {
        const unsigned char* data = reader.Data();
        const bool last = reader.AtEnd();
        // Validate up to the last whole sequence; one cut by the piece's end
        // waits for the next piece. Ill-formed anywhere, even after a NUL,
        // means no text at all.
        const std::size_t valid = from + WellFormedUtf8Length(data + from, filled - from);
        if (valid < filled && (last || filled - valid >= 4)) return false;
        if (!hit) {
            const std::size_t text = UntilNul(data + from, valid - from);
            hit = search.FeedBytes(data + from, text);
            // After a NUL nothing is searched, and a miss stays a miss.
            if (!hit && text < valid - from) return false;
        }
        if (last) return hit;
        filled = reader.Fill(filled - valid);
        from = 0;
    }
}

bool TextMatcher::ScanAnsiCodePage(ChunkReader& reader, std::size_t filled) {
    const int codePage = AnsiCodePage();
    const CodePageTraits& traits = TraitsOfCodePage(codePage);
    // Where printable ASCII is found in the bytes exactly, no piece is decoded.
    const bool bytesDecide = printableNeedle_ && traits.singleByte;
    // Elsewhere bytes that lack the search text's only encoding prove a miss.
    if (encodedFor_ != codePage) {
        std::string encoded;
        encodedUsable_ = EncodeFromUniqueSources(traits, searchText_, encoded);
        encodedNeedle_ = ByteSearcher(std::move(encoded), ignoreCase_);
        encodedFor_ = codePage;
    }
    PieceSearch search(unitNeedle_, utf8Needle_, asciiNeedle_);
    for (;;) {
        const unsigned char* data = reader.Data();
        const bool last = reader.AtEnd();
        const std::size_t cut = last || bytesDecide ? filled : LastCodePageCut(data, filled);
        if (cut > 0) {
            const std::size_t text = UntilNul(data, cut);
            // ASCII reads as itself when the page keeps it, and whatever
            // follows cannot change how it reads.
            if (bytesDecide || (traits.keepsAscii && IsAscii(data, text))) {
                if (search.FeedBytes(data, text)) return true;
                if (text < cut) return false;
            } else {
                // A file read in one piece is proven a miss by its bytes alone.
                if (encodedUsable_ && reader.AtStart() && last && !encodedNeedle_.Occurs(data, text)) return false;
                // Up to and with the first NUL: nothing after it is searched.
                DecodeBytes(Decoding::AnsiCodePage, data, std::min(cut, text + 1), decoded_);
                const std::size_t units = UntilNul(decoded_);
                if (search.FeedUnits(decoded_.data(), units)) return true;
                if (units < decoded_.size() || text < cut) return false;
            }
        }
        if (last) return false;
        filled = reader.Fill(filled - cut);
    }
}

bool TextMatcher::ScanUtf16(ChunkReader& reader, std::size_t filled, const DecodingChoice& choice) {
    PieceSearch search(unitNeedle_, utf8Needle_, false);
    std::size_t from = choice.markLength;
    for (;;) {
        const bool last = reader.AtEnd();
        // Whole pairs only; a last odd byte of the file is ignored.
        const std::size_t pairs = (filled - from) / 2;
        DecodeBytes(choice.decoding, reader.Data() + from, pairs * 2, decoded_);
        const std::size_t units = UntilNul(decoded_);
        if (search.FeedUnits(decoded_.data(), units)) return true;
        if (units < decoded_.size() || last) return false;
        filled = reader.Fill(filled - from - pairs * 2);
        from = 0;
    }
}

bool TextMatcher::FileContains(const std::u16string& path) {
    if (literalOnly_) return LiteralFileContains(path, searchText_, useUtf8_, ignoreCase_);
    try {
        ReadOnlyFile file(path);
        // No text holds the empty search text; the file is still opened.
        if (searchText_.empty() || file.Size() == 0) return false;
        ChunkReader reader(file, buffer_, chunkBytes_);
        const std::size_t filled = reader.Fill(0);
        const DecodingChoice choice = ChooseDecoding(reader.Data(), filled, useUtf8_);
        bool hit;
        switch (choice.decoding) {
            case Decoding::StrictUtf8:
                hit = ScanStrictUtf8(reader, filled, choice.markLength);
                break;
            case Decoding::AnsiCodePage:
                hit = ScanAnsiCodePage(reader, filled);
                break;
            default:
                hit = ScanUtf16(reader, filled, choice);
                break;
        }
        // A file that had no place to cut its code-page text had to be held
        // whole; its memory is not kept for the rest of the search.
        constexpr std::size_t kKeptBytes = std::size_t{64} << 20;
        if (buffer_.size() > kKeptBytes) {
            buffer_ = {};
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
