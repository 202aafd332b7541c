// Reading an open file piece by piece into one buffer that is kept from file
// to file, so that a file of any size needs only a chunk of memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace textsearch {

class ReadOnlyFile;

class ChunkReader {
public:
    // Reads `file` in pieces of `chunkBytes` (at least 4, which holds any byte-order mark) into `buffer`,
    // which only ever grows.
    ChunkReader(ReadOnlyFile& file, std::vector<unsigned char>& buffer, std::size_t chunkBytes);

    // Keeps the last `keep` bytes of the previous fill at the front of the
    // buffer and appends the next piece after them. Returns the number of
    // bytes now in the buffer. Reads stop at the size the file had when it
    // was opened; what a file that has shrunk since leaves out reads as zero
    // bytes, like a whole-file read into a zeroed buffer; the text of a file
    // whose length is unknown (ReadOnlyFile::LengthUnknown) ends where its
    // reads do. A read that fails
    // fails with EReadError (see ReadOnlyFile::ReadAt).
    std::size_t Fill(std::size_t keep);

    const unsigned char* Data() const { return buffer_.data(); }

    // True once the last piece has been delivered.
    bool AtEnd() const { return remaining_ == 0; }

    // True for the first fill's bytes, which hold the byte-order mark.
    bool AtStart() const { return fills_ == 1; }

private:
    ReadOnlyFile& file_;
    std::vector<unsigned char>& buffer_;
    std::size_t chunkBytes_;
    std::size_t filled_ = 0;
    std::uint64_t remaining_;
    std::size_t fills_ = 0;
    bool shrank_ = false;
};

}  // namespace textsearch
