// The two ways a Search runs, behind one face: on the caller's thread alone,
// or with workers and the hits still in walk order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "match/text_match.h"
#include "textsearch/search.h"

namespace textsearch {

// The memory of what is listed and not yet handed on, beyond which a search
// on several threads lists only the folders the head of its walk meets next
// (see WalkTree): its memory stays bounded while the head is held up. A
// file listed takes some 50 bytes of it, a folder some 400: far more than a
// share's requests in flight can keep busy while the head waits.
inline constexpr std::size_t kWindowBytes = std::size_t{2} << 20;

class SearchRunner {
public:
    virtual ~SearchRunner() = default;
    // Walks `folder` with the filter `extensions`, as Search::Run.
    virtual std::int32_t Run(const std::u16string& folder, const std::u16string& extensions) = 0;
    virtual SearchCounts Counts() const { return {}; }
};

// `settings` as the matcher takes them: the text folded when ignoreCase is
// set, the code page a supported one, the threads a number of workers.
std::unique_ptr<SearchRunner> MakeWalkAloneRunner(const SearchSettings& settings, TResultLines& hits,
                                                  TSearchProblems* problems);
// `windowBytes`: the window of the walk's tree (see WalkTree).
std::unique_ptr<SearchRunner> MakeParallelRunner(const SearchSettings& settings, TResultLines& hits,
                                                 TSearchProblems* problems, std::size_t windowBytes = kWindowBytes);

// A matcher for one thread of the search; a large file is searched by the
// threads `helpers` lends (null: by the matcher's own thread alone), each
// file opens in its turn of `descriptors`, and each read that waits for the
// disk is told to `diskWaits` (null: nobody), and each file is read into
// buffers lent by `buffers` (null: the matcher's own).
std::unique_ptr<TextMatcher> MatcherFor(const SearchSettings& settings, SharedWork* helpers,
                                        DescriptorBudget& descriptors, DiskWaits* diskWaits = nullptr,
                                        BufferPool* buffers = nullptr);

// Tells `problems` (when not null) about a file's failure: only the
// engine's own failures are told; any failure counts the file out.
void TellFileFailure(TSearchProblems* problems, const std::u16string& path, const std::exception_ptr& failure);

}  // namespace textsearch
