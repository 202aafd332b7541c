// What a whole search tells, for holding one search to another: its hits and
// its problems, each in the order told, and its count of files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "textsearch/search.h"

namespace textsearch::testing {

// Every problem a search tells, in the order told, as
// "file PATH: MESSAGE" or "folder PATH: REASON".
class ProblemLog : public TSearchProblems {
public:
    void FileFailed(const std::u16string& path, const Exception& failure) override;
    void FolderFailed(const std::u16string& folder, const std::u16string& reason) override;
    std::vector<std::string> told;
};

struct SearchOutcome {
    std::vector<std::u16string> hits;
    std::vector<std::string> problems;  // as ProblemLog tells them
    std::int32_t count = 0;
    bool operator==(const SearchOutcome&) const = default;
};

// `outcome` as a search of the folder `to` would tell it, for a search of
// the folder `from`: the same tree mirrored, its paths so rewritten.
SearchOutcome Rerooted(SearchOutcome outcome, const std::string& from, const std::string& to);

// The search of every file under `folder` for `text`, in `codePage`, at
// `threads` threads.
SearchOutcome SearchedFor(const std::string& folder, const std::u16string& text, bool ignoreCase, int threads,
                          int codePage);

}  // namespace textsearch::testing
