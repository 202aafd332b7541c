#include "io/chunk_reader.h"

#include <algorithm>
#include <cstring>

#include "io/file_reading.h"

namespace textsearch {

ChunkReader::ChunkReader(ReadOnlyFile& file, std::vector<unsigned char>& buffer, std::size_t chunkBytes)
    : file_(file), buffer_(buffer), chunkBytes_(std::max<std::size_t>(chunkBytes, 4)), remaining_(file.Size()) {}

std::size_t ChunkReader::Fill(std::size_t keep) {
    if (keep > 0) std::memmove(buffer_.data(), buffer_.data() + (filled_ - keep), keep);
    const std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(remaining_, chunkBytes_));
    // Grows only when a piece and what was kept do not fit; never shrinks,
    // so the zero-fill of a resize happens once, not per file.
    if (buffer_.size() < keep + piece) buffer_.resize(keep + piece);
    unsigned char* const to = buffer_.data() + keep;
    std::size_t delivered = 0;
    if (!shrank_) {
        delivered = file_.Read(to, piece);
        shrank_ = delivered < piece;
    }
    if (delivered < piece && file_.LengthUnknown()) {
        // Its text ends here.
        remaining_ = 0;
        filled_ = keep + delivered;
        ++fills_;
        return filled_;
    }
    if (delivered < piece) std::memset(to + delivered, 0, piece - delivered);
    remaining_ -= piece;
    filled_ = keep + piece;
    ++fills_;
    return filled_;
}

}  // namespace textsearch
