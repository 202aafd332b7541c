// Deciding whether a file's text holds the search text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "match/byte_search.h"
#include "match/file_buffers.h"
#include "match/shared_work.h"
#include "io/descriptor_budget.h"
#include "io/disk_waits.h"
#include "io/open_folders.h"
#include "match/kmp.h"
#include "text/decoding.h"

namespace textsearch {

class ChunkReader;
class ReadOnlyFile;
struct CodePageTraits;

// The decision by the book: LoadFileText, LowerCase when `ignoreCase`, Pos,
// with `codePage` for files without a byte-order mark. `searchText` is
// already lower-cased when `ignoreCase` is set. It holds a whole file's text
// several times over in memory; the tests use it as the measure of
// TextMatcher.
bool LiteralFileContains(const std::u16string& path, const std::u16string& searchText, bool useUtf8,
                         bool ignoreCase, int codePage);

// How one large file is searched by several threads at once, where its
// bytes are its text (see SearchFileInBlocks): from `fileBytes` on, in
// blocks of `blockBytes`, with the threads that `helpers` lends (null:
// never).
struct LargeFiles {
    SharedWork* helpers = nullptr;
    std::uint64_t fileBytes = std::uint64_t{64} << 20;
    std::size_t blockBytes = std::size_t{1} << 20;
};

// The same decision for every file and every search text, made without
// building the line list or the joined text: the file is read once, a piece
// at a time, into a buffer kept from file to file, and searched in place
// where its decoding allows; line ends are put into their CR LF form on the
// fly when the search text holds one. Memory stays within a few pieces
// whatever the file's size or bytes. Reading stops as soon as nothing
// further can change the answer. Fails exactly where LoadFileText fails to
// open the file. Build one per search, or per thread: it owns its buffers
// and its decoder, and shares nothing.
class TextMatcher {
public:
    static constexpr std::size_t kChunkBytes = std::size_t{1} << 18;

    // `searchText` is already lower-cased when `ignoreCase` is set;
    // `codePage` (a supported one) stands for the ANSI code page; files are
    // read in pieces of `chunkBytes`.
    // With `descriptors`, each file opens in its turn of that budget, and a
    // file the system refuses a descriptor for is tried again once another
    // of the search's files is closed. With `diskWaits`, each read that must
    // wait for the disk is told to it. With `buffers`, each file is read into
    // buffers lent by that pool; without, into the matcher's own.
    TextMatcher(std::u16string searchText, bool useUtf8, bool ignoreCase, int codePage,
                std::size_t chunkBytes = kChunkBytes, LargeFiles largeFiles = LargeFiles(),
                DescriptorBudget* descriptors = nullptr, DiskWaits* diskWaits = nullptr,
                BufferPool* buffers = nullptr);

    // With `folders`, a file of the folder a walk is listing opens relative
    // to it; with `shared`, relative to that folder of a walk; otherwise by
    // its path; `known` says what a listing knew of it, and `letGo` when
    // the folder is let go of (see ReadOnlyFile).
    bool FileContains(const std::u16string& path, OpenFolders* folders = nullptr,
                      EntryKind known = EntryKind::Unknown, const SharedFolder* shared = nullptr,
                      std::shared_ptr<const SharedFolder>* letGo = nullptr);

private:
    // What the search text allows in the code page, worked out when the
    // first file without a mark is met: a search that meets none does not
    // pay for examining the page.
    struct CodePagePlan {
        const CodePageTraits* traits = nullptr;  // null until worked out
        bool neverOccurs = false;    // some character of it is not in the page
        // Printable ASCII search text in a page where every byte reads
        // alone and printable ASCII only as itself: the bytes are the text.
        bool bytesDecide = false;
        bool encodedUsable = false;  // it has one encoding, in encodedNeedle
        ByteSearcher encodedNeedle;
    };

    // How a piece of code-page text is searched where its bytes do not
    // decide (see CodePagePlan), the cheapest that applies:
    // - AsciiPiece: a piece of ASCII bytes in a page that keeps ASCII: the
    //   bytes are the text.
    // - EncodedPrefilter: a file of one piece whose bytes lack the search
    //   text's only encoding: a miss without decoding.
    // - Decode: otherwise the piece is decoded and its units searched.
    enum class PieceStrategy { AsciiPiece, EncodedPrefilter, Decode };
    static PieceStrategy StrategyFor(const CodePagePlan& plan, const unsigned char* bytes, std::size_t size,
                                     bool wholeFile);

    bool DecideFile(const std::u16string& path, OpenFolders* folders, EntryKind known, const SharedFolder* shared,
                    std::shared_ptr<const SharedFolder>* letGo, DescriptorBudget::FileTurn& turn);
    // Reads and searches a file opened and not empty, into `buffers_`.
    bool DecideOpenFile(ReadOnlyFile& file);
    bool SearchedInBlocks(const ReadOnlyFile& file, const DecodingChoice& choice, bool& hit);
    bool ScanStrictUtf8(ChunkReader& reader, std::size_t filled, std::size_t from);
    bool ScanAnsiCodePage(ChunkReader& reader, std::size_t filled);
    bool ScanUtf16(ChunkReader& reader, std::size_t filled, const DecodingChoice& choice);
    const CodePagePlan& PlanForCodePage();

    std::u16string searchText_;
    bool useUtf8_;
    bool ignoreCase_;
    std::size_t chunkBytes_;
    LargeFiles largeFiles_;
    DescriptorBudget* descriptors_;
    DiskWaits* diskWaits_;
    BufferPool* pool_;
    // Empty, or holding a NUL, which no text holds.
    bool canOccur_ = true;
    // Every surrogate paired: searched as UTF-8 bytes in UTF-8 text.
    bool utf8Bytes_ = true;
    // Strict UTF-8 text can hold it at all.
    bool inUtf8Text_ = true;
    bool asciiNeedle_ = true;
    bool printableNeedle_ = true;  // 0x20-0x7E only
    bool hasLineEnd_ = false;      // CR or LF: the text's line ends need their CR LF form
    ByteSearcher utf8Needle_;      // the search text in UTF-8, for byte text
    KmpMatcher unitNeedle_;        // the search text, for decoded text
    ByteSearcher utf16Needle_;     // its units' bytes, for UTF-16 text (see utf16Bytes_)
    bool utf16Bytes_ = false;      // UTF-16 text is searched as bytes: no line end, and ASCII if folded
    Decoder decoder_;
    int codePage_;
    // What a file that memory ran out for fails with, made beforehand: then
    // there may be no memory left to make it.
    std::exception_ptr outOfMemory_;
    CodePagePlan plan_;
    FileBuffers own_;
    FileBuffers* buffers_ = &own_;  // the file's: own, or lent for it
    // Pieces with their line ends in CR LF form, for search texts that hold one.
    std::vector<unsigned char> normalizedBytes_;
    std::u16string normalizedUnits_;
};

}  // namespace textsearch
