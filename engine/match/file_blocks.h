// One large file searched by several threads at once, block by block,
// where its bytes are its text: strict UTF-8 searched as bytes, or a code
// page whose text reads as its bytes. The blocks' answers are combined as
// one reading of the whole would give them: the text ends at the first NUL,
// strict UTF-8 must be well-formed everywhere, and a hit may cross blocks.
#pragma once

#include <cstddef>
#include <cstdint>

namespace textsearch {

class ByteSearcher;
class ReadOnlyFile;
class SharedWork;

enum class BlockBytes {
    Utf8,       // strict UTF-8: ill-formed bytes anywhere mean no text at all
    AsIs,       // a page where the bytes always are the text
    AsciiOnly,  // a page that keeps ASCII: the bytes are the text only while they are ASCII
};

struct BlockVerdict {
    // false: the bytes alone cannot tell (not ASCII), or a read failed or
    // the file shrank, which a reading of the file in order must meet where
    // it comes to it: a failure after the answer is known there counts for
    // nothing, as on one thread
    bool decided;
    bool hit;
};

// Searches the bytes of `file` from `from` (after a byte-order mark) to its
// size in blocks of `blockBytes`, on the calling thread and the threads
// `helpers` lends. `needle` holds no NUL. Blocks stop being read as soon as
// the answer is known, and memory does not grow with the file's size.
BlockVerdict SearchFileInBlocks(const ReadOnlyFile& file, std::uint64_t from, const ByteSearcher& needle,
                                BlockBytes bytes, SharedWork& helpers, std::size_t blockBytes);

}  // namespace textsearch
