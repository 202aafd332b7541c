#include "match/text_match.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

#include "io/chunk_reader.h"
#include "text/code_page_traits.h"
#include "text/decoding.h"
#include "textsearch/errors.h"
#include "io/file_reading.h"
#include "match/file_blocks.h"
#include "textsearch/host_path.h"
#include "text/line_ends.h"
#include "text/load_file_text.h"
#include "textsearch/runtime.h"
#include "unicode/utf8.h"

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

// True when every surrogate of `text` is paired, except perhaps a low one at
// its start and a high one at its end, which may match half of a pair: text
// decoded from UTF-8 pairs all of its surrogates.
bool CanOccurInUtf8Text(std::u16string_view text) {
    if (!text.empty() && text.front() >= 0xDC00 && text.front() <= 0xDFFF) text.remove_prefix(1);
    if (!text.empty() && text.back() >= 0xD800 && text.back() <= 0xDBFF) text.remove_suffix(1);
    return SurrogatesPaired(text);
}

bool IsAscii(const unsigned char* p, std::size_t n) { return AsciiRunLength(p, n) == n; }

std::size_t UntilNul(const unsigned char* p, std::size_t n) {
    const void* nul = std::memchr(p, 0, n);
    return nul == nullptr ? n : static_cast<std::size_t>(static_cast<const unsigned char*>(nul) - p);
}

std::size_t UntilNul(const char16_t* p, std::size_t n) {
    const char16_t* nul = std::char_traits<char16_t>::find(p, n, u'\0');
    return nul == nullptr ? n : static_cast<std::size_t>(nul - p);
}

std::size_t UntilNul(const std::u16string& text) { return UntilNul(text.data(), text.size()); }

// Units at the start of a piece that are looked at for a NUL before the
// search: binary files have one there.
constexpr std::size_t kNulAtStartUnits = 256;

// Room for `count` units twice over, the most that normalising can write.
template <typename Container>
typename Container::value_type* RoomFor(Container& scratch, std::size_t count) {
    if (scratch.size() < 2 * count) scratch.resize(2 * count);
    return scratch.data();
}

// One file's search across the pieces of its text: the pieces are fed in
// order, a hit may span them, and the end of the text is announced.
class PieceSearch {
public:
    // `normalizedBytes` and `normalizedUnits`, when not null, receive each
    // piece with its line ends in CR LF form before it is searched.
    PieceSearch(const KmpMatcher& stream, const ByteSearcher& bytes, bool bytesCanHit,
                std::vector<unsigned char>* normalizedBytes, std::u16string* normalizedUnits)
        : stream_(stream), bytes_(bytes), bytesCanHit_(bytesCanHit),
          normalizedBytes_(normalizedBytes), normalizedUnits_(normalizedUnits) {}

    bool FeedUnits(const char16_t* units, std::size_t count) {
        if (normalizedUnits_ != nullptr) {
            char16_t* const out = RoomFor(*normalizedUnits_, count);
            count = lineEnds_.Normalize(units, count, out);
            units = out;
        }
        return stream_.Advance(state_, units, count);
    }

    // Bytes that read as themselves: searched in place, with the resumable
    // matcher only at the two ends, where a hit may cross into a
    // neighbouring piece.
    bool FeedBytes(const unsigned char* bytes, std::size_t count) {
        if (normalizedBytes_ != nullptr) {
            unsigned char* const out = RoomFor(*normalizedBytes_, count);
            count = lineEnds_.Normalize(bytes, count, out);
            bytes = out;
        }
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

    // The same for units (bytes that read as themselves, or UTF-16 units)
    // whose text ends at their first NUL, if any, which is looked for only
    // where it matters: before a hit, and where more pieces may follow (a
    // miss in all the units is a miss in their text), save at their start,
    // where binary files have one. Unless the hit is found or `lastPiece`,
    // `textEnd` is set to where the text ends (`count` when it holds no NUL).
    template <typename Unit>
    bool FeedUntilNul(const Unit* units, std::size_t count, bool lastPiece, std::size_t& textEnd) {
        const std::size_t reach = stream_.NeedleSize() - 1;
        const bool normalizes = normalizedBytes_ != nullptr || normalizedUnits_ != nullptr;
        const std::size_t start = std::min(count, kNulAtStartUnits);
        const std::size_t nulAtStart = UntilNul(units, start);
        if (normalizes || !bytesCanHit_ || reach >= kNulAtStartUnits || nulAtStart < kNulAtStartUnits) {
            textEnd = nulAtStart < start ? nulAtStart : start + UntilNul(units + start, count - start);
            return Feed(units, textEnd);
        }
        // The part a hit from the previous piece may end in holds no NUL.
        if (state_ > 0 && stream_.Advance(state_, units, reach)) return true;
        const auto* bytes = reinterpret_cast<const unsigned char*>(units);
        const std::size_t hitEnd = bytes_.EndOfFirst(bytes, count * sizeof(Unit));
        if (hitEnd != ByteSearcher::kNowhere) {
            // A hit holds no NUL: it is in the text unless one stands before
            // it, and then so does every other.
            textEnd = UntilNul(units, hitEnd / sizeof(Unit));
            return textEnd == hitEnd / sizeof(Unit);
        }
        if (lastPiece) return false;
        textEnd = UntilNul(units, count);
        const std::size_t tail = std::min(textEnd, reach);
        state_ = 0;
        stream_.Advance(state_, units + textEnd - tail, tail);
        return false;
    }

    bool Feed(const unsigned char* bytes, std::size_t count) { return FeedBytes(bytes, count); }
    bool Feed(const char16_t* units, std::size_t count) { return FeedUnits(units, count); }

    // The text has ended (at its first NUL or at the end of the file); true
    // when the CR LF that completes its last line makes the hit.
    bool Finish() {
        if (normalizedBytes_ == nullptr && normalizedUnits_ == nullptr) return false;
        if (!lineEnds_.EndAddsLineEnd()) return false;
        return stream_.Advance(state_, u"\r\n", 2);
    }

private:
    const KmpMatcher& stream_;
    const ByteSearcher& bytes_;
    bool bytesCanHit_;
    std::vector<unsigned char>* normalizedBytes_;
    std::u16string* normalizedUnits_;
    LineEndNormalizer lineEnds_;
    std::size_t state_ = 0;
};

}  // namespace

bool LiteralFileContains(const std::u16string& path, const std::u16string& searchText, bool useUtf8,
                         bool ignoreCase, int codePage) {
    std::u16string text = LoadFileText(path, useUtf8, codePage);
    if (ignoreCase) LowerCaseInPlace(text);
    return Pos(searchText, text) > 0;
}

TextMatcher::TextMatcher(std::u16string searchText, bool useUtf8, bool ignoreCase, int codePage,
                         std::size_t chunkBytes, LargeFiles largeFiles, DescriptorBudget* descriptors,
                         DiskWaits* diskWaits, BufferPool* buffers)
    : searchText_(std::move(searchText)),
      useUtf8_(useUtf8),
      ignoreCase_(ignoreCase),
      chunkBytes_(chunkBytes),
      largeFiles_(largeFiles),
      descriptors_(descriptors),
      diskWaits_(diskWaits),
      pool_(buffers),
      decoder_(codePage),
      codePage_(codePage),
      outOfMemory_(std::make_exception_ptr(EOutOfMemory())) {
    canOccur_ = !searchText_.empty() && searchText_.find(u'\0') == std::u16string::npos;
    utf8Bytes_ = SurrogatesPaired(searchText_);
    inUtf8Text_ = CanOccurInUtf8Text(searchText_);
    hasLineEnd_ = searchText_.find_first_of(u"\r\n") != std::u16string::npos;
    for (char16_t c : searchText_) {
        asciiNeedle_ = asciiNeedle_ && c < 0x80;
        printableNeedle_ = printableNeedle_ && c >= 0x20 && c <= 0x7E;
    }
    // With every surrogate paired, the host form is the plain UTF-8.
    if (utf8Bytes_) utf8Needle_ = ByteSearcher(HostBytesFromText(searchText_), ignoreCase_);
    unitNeedle_ = KmpMatcher(searchText_, ignoreCase_);
    // Folding folds a byte A-Z wherever it stands in a unit.
    utf16Bytes_ = canOccur_ && !hasLineEnd_ && (!ignoreCase_ || asciiNeedle_);
    if (utf16Bytes_) utf16Needle_ = ByteSearcher(std::u16string_view(searchText_), ignoreCase_);
}

const TextMatcher::CodePagePlan& TextMatcher::PlanForCodePage() {
    if (plan_.traits != nullptr) return plan_;
    const CodePageTraits& traits = TraitsOfCodePage(codePage_);
    plan_.traits = &traits;
    plan_.neverOccurs = std::any_of(searchText_.begin(), searchText_.end(), [&](char16_t c) {
        return NeverDecodedTo(traits, c) && !(ignoreCase_ && c >= u'a' && c <= u'z' &&
                                              !NeverDecodedTo(traits, static_cast<char16_t>(c - 32)));
    });
    // Bytes that lack the search text's only encoding prove a miss. Its line
    // ends may stand in the file as a lone CR or LF, so it must hold none.
    std::string encoded;
    plan_.encodedUsable = !plan_.neverOccurs && !hasLineEnd_ && EncodeFromUniqueSources(traits, searchText_, encoded);
    if (plan_.encodedUsable && ignoreCase_) {
        // A letter may stand in the file in either case, each from its own
        // byte; other bytes must match exactly, but folding every byte of
        // both sides keeps the test a sound one, if a little less strict.
        for (char16_t c : searchText_) {
            if (c < u'a' || c > u'z') continue;
            const std::uint32_t ownByte = 1u << 16;
            if (traits.sourceOfUnit[c] != (ownByte | c) || traits.sourceOfUnit[c - 32] != (ownByte | (c - 32))) {
                plan_.encodedUsable = false;
            }
        }
        for (char& b : encoded) {
            if (b >= 'A' && b <= 'Z') b = static_cast<char>(b + 32);
        }
    }
    if (plan_.encodedUsable) plan_.encodedNeedle = ByteSearcher(std::move(encoded), ignoreCase_);
    plan_.bytesDecide = printableNeedle_ && traits.singleByte;
    return plan_;
}

// Where the bytes are the text, a large file is searched by several threads
// at once; false when it is not, or when its bytes alone cannot tell.
bool TextMatcher::SearchedInBlocks(const ReadOnlyFile& file, const DecodingChoice& choice, bool& hit) {
    if (largeFiles_.helpers == nullptr || file.Size() < largeFiles_.fileBytes || file.LengthUnknown() || hasLineEnd_ ||
        !utf8Bytes_)
        return false;
    BlockBytes bytes;
    if (choice.decoding == Decoding::StrictUtf8) {
        bytes = BlockBytes::Utf8;
    } else if (choice.decoding == Decoding::AnsiCodePage && asciiNeedle_) {
        const CodePagePlan& plan = PlanForCodePage();
        if (plan.neverOccurs || !(plan.bytesDecide || plan.traits->keepsAscii)) return false;
        bytes = plan.bytesDecide ? BlockBytes::AsIs : BlockBytes::AsciiOnly;
    } else {
        return false;
    }
    const BlockVerdict verdict =
        SearchFileInBlocks(file, choice.markLength, utf8Needle_, bytes, *largeFiles_.helpers, largeFiles_.blockBytes);
    hit = verdict.hit;
    return verdict.decided;
}

bool TextMatcher::ScanStrictUtf8(ChunkReader& reader, std::size_t filled, std::size_t from) {
    if (!inUtf8Text_) return false;
    // A search text with half a surrogate pair at an end is looked for in
    // the decoded text.
    PieceSearch search(utf8Bytes_ ? utf8Needle_.Kmp() : unitNeedle_, utf8Needle_, utf8Bytes_,
                       hasLineEnd_ && utf8Bytes_ ? &normalizedBytes_ : nullptr,
                       hasLineEnd_ && !utf8Bytes_ ? &normalizedUnits_ : nullptr);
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
            std::size_t text = valid - from;
            if (utf8Bytes_) {
                hit = search.FeedUntilNul(data + from, valid - from, last, text);
            } else {
                text = UntilNul(data + from, valid - from);
                DecodeStrictUtf8(data + from, text, buffers_->decoded);
                hit = search.FeedUnits(buffers_->decoded.data(), buffers_->decoded.size());
            }
            // After a NUL nothing is searched, and a miss stays a miss.
            if (!hit && !last && text < valid - from && !(hit = search.Finish())) return false;
        }
        if (last) return hit || search.Finish();
        filled = reader.Fill(filled - valid);
        from = 0;
    }
}

TextMatcher::PieceStrategy TextMatcher::StrategyFor(const CodePagePlan& plan, const unsigned char* bytes,
                                                    std::size_t size, bool wholeFile) {
    // ASCII reads as itself when the page keeps it, and whatever follows
    // cannot change how it reads.
    if (plan.traits->keepsAscii && IsAscii(bytes, size)) return PieceStrategy::AsciiPiece;
    if (plan.encodedUsable && wholeFile && !plan.encodedNeedle.Occurs(bytes, size)) {
        return PieceStrategy::EncodedPrefilter;
    }
    return PieceStrategy::Decode;
}

bool TextMatcher::ScanAnsiCodePage(ChunkReader& reader, std::size_t filled) {
    PieceSearch search(unitNeedle_, utf8Needle_, asciiNeedle_, hasLineEnd_ ? &normalizedBytes_ : nullptr,
                       hasLineEnd_ ? &normalizedUnits_ : nullptr);
    // A file read whole whose text is plain ASCII, the usual small search,
    // is its own bytes in every supported page: the page's full traits, and
    // its converter, costly to work out and to load, wait for a file that
    // needs them.
    if (plan_.traits == nullptr && reader.AtEnd()) {
        const std::size_t text = UntilNul(reader.Data(), filled);
        if (IsPlainAsciiText(reader.Data(), text)) return search.FeedBytes(reader.Data(), text) || search.Finish();
    }
    const CodePagePlan& plan = PlanForCodePage();
    if (plan.neverOccurs) return false;
    for (;;) {
        const unsigned char* data = reader.Data();
        const bool last = reader.AtEnd();
        const std::size_t cut = last ? filled : CodePageCut(*plan.traits, data, filled);
        if (cut > 0 && plan.bytesDecide) {
            std::size_t text = cut;
            if (search.FeedUntilNul(data, cut, last, text)) return true;
            if (!last && text < cut) return search.Finish();
        } else if (cut > 0) {
            const std::size_t text = UntilNul(data, cut);
            switch (StrategyFor(plan, data, text, reader.AtStart() && last)) {
                case PieceStrategy::AsciiPiece:
                    if (search.FeedBytes(data, text)) return true;
                    if (text < cut) return search.Finish();
                    break;
                case PieceStrategy::EncodedPrefilter:
                    return false;
                case PieceStrategy::Decode: {
                    // Up to and with the first NUL: nothing after it is searched.
                    decoder_.DecodeCodePage(data, std::min(cut, text + 1), buffers_->decoded);
                    const std::size_t units = UntilNul(buffers_->decoded);
                    if (search.FeedUnits(buffers_->decoded.data(), units)) return true;
                    if (units < buffers_->decoded.size() || text < cut) return search.Finish();
                    break;
                }
            }
        }
        if (last) return search.Finish();
        filled = reader.Fill(filled - cut);
    }
}

bool TextMatcher::ScanUtf16(ChunkReader& reader, std::size_t filled, const DecodingChoice& choice) {
    PieceSearch search(unitNeedle_, utf16Needle_, utf16Bytes_, nullptr, hasLineEnd_ ? &normalizedUnits_ : nullptr);
    std::size_t from = choice.markLength;
    for (;;) {
        const bool last = reader.AtEnd();
        // Whole pairs only; a last odd byte of the file is ignored.
        const std::size_t pairs = (filled - from) / 2;
        decoder_.Decode(choice.decoding, reader.Data() + from, pairs * 2, buffers_->decoded);
        std::size_t units = pairs;
        if (search.FeedUntilNul(buffers_->decoded.data(), pairs, last, units)) return true;
        if (last || units < pairs) return search.Finish();
        filled = reader.Fill(filled - from - pairs * 2);
        from = 0;
    }
}

bool TextMatcher::FileContains(const std::u16string& path, OpenFolders* folders, EntryKind known,
                               const SharedFolder* shared, std::shared_ptr<const SharedFolder>* letGo) {
    // Where the threads take turns with descriptors, the file's lookup,
    // which needs none, is asked for before the turn: the turn then lasts
    // the open and the reads alone.
    if (shared != nullptr && descriptors_ != nullptr && descriptors_->TakesTurns() && diskWaits_ != nullptr &&
        diskWaits_->StorageIsSlow())
        ReadOnlyFile::LookUpAhead(path, *shared, diskWaits_);
    for (;;) {
        DescriptorBudget::FileTurn turn(descriptors_, diskWaits_);
        try {
            return DecideFile(path, folders, known, shared, letGo, turn);
        } catch (const ETooManyOpenFiles&) {
            // A folder let go of cannot be opened through again.
            if (letGo != nullptr && *letGo == nullptr) throw;
            if (descriptors_ == nullptr || !descriptors_->WaitForAnotherFile()) throw;
        }
    }
}

namespace {

// Points a matcher at buffers lent for one file while they are lent.
class LentBuffers {
public:
    LentBuffers(FileBuffers*& current, FileBuffers& lent, FileBuffers& own)
        : current_(current), own_(own) {
        current_ = &lent;
    }
    ~LentBuffers() { current_ = &own_; }
    LentBuffers(const LentBuffers&) = delete;
    LentBuffers& operator=(const LentBuffers&) = delete;

private:
    FileBuffers*& current_;
    FileBuffers& own_;
};

}  // namespace

bool TextMatcher::DecideFile(const std::u16string& path, OpenFolders* folders, EntryKind known,
                             const SharedFolder* shared, std::shared_ptr<const SharedFolder>* letGo,
                             DescriptorBudget::FileTurn& turn) {
    try {
        ReadOnlyFile file(path, folders, known, diskWaits_, shared, letGo);
        turn.Opened();
        // The file is opened even when no text can hold the search text.
        if (!canOccur_ || file.Size() == 0) return false;
        if (pool_ == nullptr) return DecideOpenFile(file);
        BufferPool::Loan loan(*pool_, diskWaits_);
        const LentBuffers lent(buffers_, loan.buffers(), own_);
        return DecideOpenFile(file);
    } catch (const std::bad_alloc&) {
        std::rethrow_exception(outOfMemory_);
    } catch (const std::length_error&) {
        std::rethrow_exception(outOfMemory_);
    }
}

bool TextMatcher::DecideOpenFile(ReadOnlyFile& file) {
    ChunkReader reader(file, buffers_->bytes, chunkBytes_);
    const std::size_t filled = reader.Fill(0);
    const DecodingChoice choice = ChooseDecoding(reader.Data(), filled, useUtf8_);
    if (bool hit; SearchedInBlocks(file, choice, hit)) return hit;
    switch (choice.decoding) {
        case Decoding::StrictUtf8: return ScanStrictUtf8(reader, filled, choice.markLength);
        case Decoding::AnsiCodePage: return ScanAnsiCodePage(reader, filled);
        default: return ScanUtf16(reader, filled, choice);
    }
}

}  // namespace textsearch
