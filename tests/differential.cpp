/*
 * Writes one case's bytes to a file and asks the literal path and the fast matcher whether it
 * contains the search text, so a caller can compare the two answers.
 */
#include "differential.h"

#include <fstream>
#include <functional>
#include <thread>

#include "textsearch/runtime.h"
#include "test_support.h"
#include "match/text_match.h"

namespace textsearch::testing {

namespace {

// Three threads on each shared task, as a search with three workers at
// least lends them.
class ThreeThreads : public SharedWork {
public:
    // Returns only after both joins, so whatever the task refers to in the caller outlives all
    // three runs.
    void Share(const std::function<void()>& task) override {
        std::thread second(task);
        std::thread third(task);
        task();
        second.join();
        third.join();
    }
};

}  // namespace

DifferentialOutcome DecideBothWays(const DifferentialCase& c, const std::string& path) {
    {
        // The inner block closes the stream, so the bytes are in the file before either side reads
        // it.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(c.bytes.data(), static_cast<std::streamsize>(c.bytes.size()));
    }
    // Both sides get the same folded text.
    const std::u16string text = c.ignoreCase ? LowerCase(c.searchText) : c.searchText;
    const std::u16string file = U16(path);
    ThreeThreads helpers;
    const LargeFiles blocks = c.blockBytes == 0 ? LargeFiles() : LargeFiles{&helpers, 0, c.blockBytes};
    TextMatcher matcher(text, c.useUtf8, c.ignoreCase, c.codePage,
                        c.chunkBytes == 0 ? TextMatcher::kChunkBytes : c.chunkBytes, blocks);
    return {LiteralFileContains(file, text, c.useUtf8, c.ignoreCase, c.codePage), matcher.FileContains(file)};
}

}  // namespace textsearch::testing
