#include "match/file_blocks.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "io/file_reading.h"
#include "match/byte_search.h"
#include "text/utf8.h"

namespace textsearch {

namespace {

struct BlockFacts {
    bool scanned = false;
    bool hit = false;         // a hit begins in the block, before its NUL
    bool nul = false;         // the block holds a NUL
    bool nonAscii = false;    // a byte above 0x7F before the block's NUL
    bool illFormed = false;   // UTF-8 sequences that begin in the block are not well-formed
    bool readFailed = false;  // the block's bytes did not all arrive
};

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// How many continuation bytes (three at most) stand at `at`: they end a
// sequence that began before it.
std::size_t ContinuationsAt(const unsigned char* bytes, std::size_t available) {
    std::size_t count = 0;
    while (count < 3 && count < available && IsContinuation(bytes[count])) ++count;
    return count;
}

class BlockSearch {
public:
    BlockSearch(const ReadOnlyFile& file, std::uint64_t from, const ByteSearcher& needle, BlockBytes bytes,
                std::size_t blockBytes)
        : file_(file), from_(from), size_(file.Size()), needle_(needle), needleSize_(needle.Size()), bytes_(bytes),
          blockBytes_(blockBytes), blocks_((size_ - from_ + blockBytes - 1) / blockBytes), facts_(blocks_) {}

    std::size_t Blocks() const { return blocks_; }

    // Takes blocks in turn until none is left or the answer is known.
    void Work() {
        std::vector<unsigned char> buffer(blockBytes_ + std::max<std::size_t>(needleSize_, 4));
        for (;;) {
            const std::size_t block = next_.fetch_add(1);
            if (block >= blocks_ || stop_.load(std::memory_order_relaxed)) return;
            // After a block that ends the text or holds a hit, no later block
            // can change the answer, but strict UTF-8 must be whole.
            if (bytes_ != BlockBytes::Utf8 && block > decisive_.load(std::memory_order_relaxed)) return;
            Scan(block, buffer);
        }
    }

    BlockVerdict Verdict() const {
        for (const BlockFacts& facts : facts_) {
            if (facts.readFailed) return {false, false};
            if (facts.illFormed) return {true, false};
        }
        for (const BlockFacts& facts : facts_) {
            if (!facts.scanned) return {false, false};
            if (bytes_ == BlockBytes::AsciiOnly && facts.nonAscii) return {false, false};
            if (facts.hit) return {true, true};
            if (facts.nul) return {true, false};
        }
        return {true, false};
    }

private:
    void Scan(std::size_t block, std::vector<unsigned char>& buffer) {
        BlockFacts& facts = facts_[block];
        const std::uint64_t begin = from_ + block * blockBytes_;
        const std::uint64_t end = std::min<std::uint64_t>(begin + blockBytes_, size_);
        const std::size_t own = static_cast<std::size_t>(end - begin);
        // The block's bytes and a tail: enough for a hit that begins in it,
        // and for the sequence that crosses its end.
        const std::size_t wanted =
            static_cast<std::size_t>(std::min<std::uint64_t>(own + std::max<std::size_t>(needleSize_ - 1, 3), size_ - begin));
        const std::size_t got = file_.ReadAt(begin, buffer.data(), wanted);
        facts.scanned = true;
        if (got < wanted) {
            facts.readFailed = true;
            stop_ = true;
            return;
        }
        const unsigned char* data = buffer.data();
        const void* nulAt = std::memchr(data, 0, own);
        const std::size_t text = nulAt == nullptr ? own : static_cast<std::size_t>(static_cast<const unsigned char*>(nulAt) - data);
        facts.nul = nulAt != nullptr;
        if (bytes_ == BlockBytes::AsciiOnly) facts.nonAscii = AsciiRunLength(data, text) < text;
        if (bytes_ == BlockBytes::Utf8) {
            const std::size_t first = block == 0 ? 0 : ContinuationsAt(data, got);
            const std::size_t last = end == size_ ? own : own + ContinuationsAt(data + own, got - own);
            facts.illFormed = WellFormedUtf8Length(data + first, last - first) != last - first;
            if (facts.illFormed) {
                stop_ = true;
                return;
            }
        }
        // Hits that begin before the block's NUL; a hit never holds a NUL.
        facts.hit = text > 0 && needle_.Occurs(data, std::min(got, text + needleSize_ - 1));
        if (facts.hit || facts.nul) {
            std::size_t known = decisive_.load();
            while (block < known && !decisive_.compare_exchange_weak(known, block)) {
            }
        }
    }

    const ReadOnlyFile& file_;
    const std::uint64_t from_;
    const std::uint64_t size_;
    const ByteSearcher& needle_;
    const std::size_t needleSize_;
    const BlockBytes bytes_;
    const std::size_t blockBytes_;
    const std::size_t blocks_;
    std::vector<BlockFacts> facts_;  // each written by the one thread that took its block
    std::atomic<std::size_t> next_{0};
    std::atomic<std::size_t> decisive_{SIZE_MAX};
    std::atomic<bool> stop_{false};
};

}  // namespace

BlockVerdict SearchFileInBlocks(const ReadOnlyFile& file, std::uint64_t from, const ByteSearcher& needle,
                                BlockBytes bytes, int threads, std::size_t blockBytes) {
    if (from >= file.Size()) return {true, false};
    BlockSearch search(file, from, needle, bytes, blockBytes);
    const std::size_t helpers =
        std::min<std::size_t>(static_cast<std::size_t>(std::max(threads, 1)) - 1, search.Blocks() - 1);
    std::vector<std::thread> team;
    team.reserve(helpers);
    for (std::size_t i = 0; i < helpers; ++i) team.emplace_back([&search] { search.Work(); });
    search.Work();
    for (std::thread& helper : team) helper.join();
    return search.Verdict();
}

}  // namespace textsearch
