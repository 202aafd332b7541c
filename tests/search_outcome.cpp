#include "search_outcome.h"

#include "test_support.h"

namespace textsearch::testing {

void ProblemLog::FileFailed(const std::u16string& path, const Exception& failure) {
    told.push_back("file " + U8(path) + ": " + U8(failure.Message()));
}

void ProblemLog::FolderFailed(const std::u16string& folder, const std::u16string& reason) {
    told.push_back("folder " + U8(folder) + ": " + U8(reason));
}

SearchOutcome SearchedFor(const std::string& folder, const std::u16string& text, bool ignoreCase, int threads,
                          int codePage) {
    TLineList hits;
    ProblemLog problems;
    const SearchSettings settings{text, false, ignoreCase, codePage, threads};
    const std::int32_t count = Search(settings, hits, &problems).Run(U16(folder), u"*.*");
    return {hits.lines, problems.told, count};
}

}  // namespace textsearch::testing
