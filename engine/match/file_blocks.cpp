#include "match/file_blocks.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <vector>

#include "io/file_reading.h"
#include "textsearch/errors.h"
#include "match/byte_search.h"
#include "match/shared_work.h"
#include "unicode/utf8.h"

namespace textsearch {

namespace {

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// How many continuation bytes (three at most) stand at `at`: they end a
// sequence that began before it.
std::size_t ContinuationsAt(const unsigned char* bytes, std::size_t available) {
    std::size_t count = 0;
    while (count < 3 && count < available && IsContinuation(bytes[count])) ++count;
    return count;
}

// What one block says about the answer, by precedence: bytes that are not
// ASCII before its NUL (where the page keeps ASCII only, the bytes cannot
// tell), then a hit that begins before its NUL, then the NUL itself.
enum class BlockEvent : std::uint64_t { NotAscii = 0, Hit = 1, Nul = 2 };

// The block search keeps no state per block: a reading of the whole is
// decided by the first block, in file order, that has an event, and by
// whether any read failed or (strict UTF-8) any byte anywhere is
// ill-formed. Memory and work do not grow with the file's size.
class BlockSearch {
public:
    BlockSearch(const ReadOnlyFile& file, std::uint64_t from, const ByteSearcher& needle, BlockBytes bytes,
                std::size_t blockBytes)
        : file_(file), from_(from), size_(file.Size()), needle_(needle), needleSize_(needle.Size()), bytes_(bytes),
          blockBytes_(blockBytes), blocks_((size_ - from_ + blockBytes - 1) / blockBytes) {}

    // Takes blocks in turn until none is left or the answer is known.
    void Work() {
        // A thread without room for a block takes none.
        std::vector<unsigned char> buffer;
        try {
            buffer.resize(blockBytes_ + std::max<std::size_t>(needleSize_, 4));
        } catch (const std::bad_alloc&) {
            return;
        }
        for (;;) {
            if (stop_.load(std::memory_order_relaxed)) return;
            const std::uint64_t block = next_.fetch_add(1);
            if (block >= blocks_) return;
            // No block after the first with an event can change the answer,
            // but a hit in strict UTF-8 holds only if every byte of the file
            // is well-formed.
            const std::uint64_t first = firstEvent_.load(std::memory_order_relaxed);
            if (first != kNone && block > first / 4 &&
                (bytes_ != BlockBytes::Utf8 || static_cast<BlockEvent>(first % 4) != BlockEvent::Hit))
                return;
            try {
                Scan(block, buffer);
            } catch (const EReadError&) {
                // Blocks later in the file may already be decided: which
                // failure counts is for a reading in order to find.
                LeaveToAReadingInOrder();
                return;
            }
            scanned_.fetch_add(1);
        }
    }

    BlockVerdict Verdict() const {
        if (inOrder_) return {false, false};
        if (illFormed_) return {true, false};
        const std::uint64_t first = firstEvent_.load();
        if (first == kNone) return {scanned_.load() == blocks_, false};  // no hit, no NUL in what was read
        switch (static_cast<BlockEvent>(first % 4)) {
            case BlockEvent::NotAscii: return {false, false};
            // The rest of the file was skipped when the event came late.
            case BlockEvent::Hit:
                if (bytes_ == BlockBytes::Utf8 && scanned_.load() < blocks_) return {false, false};
                return {true, true};
            case BlockEvent::Nul: return {true, false};
        }
        return {false, false};
    }

private:
    static constexpr std::uint64_t kNone = UINT64_MAX;

    void Scan(std::uint64_t block, std::vector<unsigned char>& buffer) {
        const std::uint64_t begin = from_ + block * blockBytes_;
        const std::uint64_t end = std::min<std::uint64_t>(begin + blockBytes_, size_);
        const std::size_t own = static_cast<std::size_t>(end - begin);
        // The block's bytes and a tail: enough for a hit that begins in it,
        // and for the sequence that crosses its end.
        const std::size_t wanted =
            static_cast<std::size_t>(std::min<std::uint64_t>(own + std::max<std::size_t>(needleSize_ - 1, 3), size_ - begin));
        const std::size_t got = file_.ReadAt(begin, buffer.data(), wanted);
        if (got < wanted) {
            LeaveToAReadingInOrder();  // the file shrank: what is gone reads as zero bytes there
            return;
        }
        const unsigned char* data = buffer.data();
        const void* nulAt = std::memchr(data, 0, own);
        const std::size_t text = nulAt == nullptr ? own : static_cast<std::size_t>(static_cast<const unsigned char*>(nulAt) - data);
        if (bytes_ == BlockBytes::Utf8) {
            const std::size_t first = block == 0 ? 0 : ContinuationsAt(data, got);
            const std::size_t last = end == size_ ? own : own + ContinuationsAt(data + own, got - own);
            if (WellFormedUtf8Length(data + first, last - first) != last - first) {
                illFormed_ = true;
                stop_ = true;
                return;
            }
        }
        // Hits that begin before the block's NUL; a hit never holds a NUL.
        if (bytes_ == BlockBytes::AsciiOnly && AsciiRunLength(data, text) < text) {
            Note(block, BlockEvent::NotAscii);
        } else if (text > 0 && needle_.Occurs(data, std::min(got, text + needleSize_ - 1))) {
            Note(block, BlockEvent::Hit);
        } else if (nulAt != nullptr) {
            Note(block, BlockEvent::Nul);
        }
    }

    void LeaveToAReadingInOrder() {
        inOrder_ = true;
        stop_ = true;
    }

    // Keeps the earliest event: blocks and, within one, the precedence.
    void Note(std::uint64_t block, BlockEvent event) {
        const std::uint64_t packed = block * 4 + static_cast<std::uint64_t>(event);
        std::uint64_t known = firstEvent_.load();
        while (packed < known && !firstEvent_.compare_exchange_weak(known, packed)) {
        }
    }

    const ReadOnlyFile& file_;
    const std::uint64_t from_;
    const std::uint64_t size_;
    const ByteSearcher& needle_;
    const std::size_t needleSize_;
    const BlockBytes bytes_;
    const std::size_t blockBytes_;
    const std::uint64_t blocks_;
    std::atomic<std::uint64_t> next_{0};
    std::atomic<std::uint64_t> scanned_{0};
    std::atomic<std::uint64_t> firstEvent_{kNone};  // block * 4 + event
    std::atomic<bool> inOrder_{false};  // a read failed, or the file shrank
    std::atomic<bool> illFormed_{false};
    std::atomic<bool> stop_{false};
};

}  // namespace

BlockVerdict SearchFileInBlocks(const ReadOnlyFile& file, std::uint64_t from, const ByteSearcher& needle,
                                BlockBytes bytes, SharedWork& helpers, std::size_t blockBytes) {
    if (from >= file.Size()) return {true, false};
    BlockSearch search(file, from, needle, bytes, blockBytes);
    helpers.Share([&search] { search.Work(); });
    return search.Verdict();
}

}  // namespace textsearch
