/*
 * Runs a whole search and gathers its hits, problems and count into one comparable value, whose
 * paths can be rewritten to hold the searches of two mirrored trees to each other.
 */
#include "search_outcome.h"

#include "test_support.h"

namespace textsearch::testing {

void ProblemLog::FileFailed(const std::u16string& path, const Exception& failure) {
    told.push_back("file " + U8(path) + ": " + U8(failure.Message()));
}

void ProblemLog::FolderFailed(const std::u16string& folder, const std::u16string& reason) {
    told.push_back("folder " + U8(folder) + ": " + U8(reason));
}

SearchOutcome Rerooted(SearchOutcome outcome, const std::string& from, const std::string& to) {
    const auto reroot = [&](std::string text) {
        // Looking on behind the inserted text keeps a `to` that contains `from` from being
        // replaced again: for "/a" to "/a/b", "/a/x" becomes "/a/b/x" and the next look starts at
        // 4.
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
        return text;
    };
    for (std::u16string& hit : outcome.hits) hit = U16(reroot(U8(hit)));
    for (std::string& problem : outcome.problems) problem = reroot(problem);
    return outcome;
}

SearchOutcome SearchedFor(const std::string& folder, const std::u16string& text, bool ignoreCase, int threads,
                          int codePage) {
    TLineList hits;
    ProblemLog problems;
    const SearchSettings settings{text, false, ignoreCase, codePage, threads};
    // Run must have returned before `hits` and `problems` are read below.
    const std::int32_t count = Search(settings, hits, &problems).Run(U16(folder), u"*.*");
    return {hits.lines, problems.told, count};
}

}  // namespace textsearch::testing
