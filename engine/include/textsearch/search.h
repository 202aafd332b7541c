// One search: under a folder and all of its subfolders, the files whose
// extension passes a filter and whose text holds the search text, in the
// order the folder walk meets them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "textsearch/errors.h"

namespace textsearch {

// The ordered lines a search appends its hits to.
class TResultLines {
public:
    virtual ~TResultLines() = default;
    virtual void Clear() = 0;
    virtual void Append(const std::u16string& line) = 0;
};

// A plain in-memory list of lines.
class TLineList : public TResultLines {
public:
    void Clear() override { lines.clear(); }
    void Append(const std::u16string& line) override { lines.push_back(line); }
    std::vector<std::u16string> lines;
};

// Told about what a search could not read; the search goes on either way.
class TSearchProblems {
public:
    virtual ~TSearchProblems() = default;
    // A file that passed the filter and could not be read: ESpecialFile for a
    // named pipe, a socket or a device, which is never opened; EFOpenError
    // for one that could not be opened; EReadError for one whose reading
    // failed; EOutOfMemory and others otherwise.
    virtual void FileFailed(const std::u16string& path, const Exception& failure) = 0;
    // A folder that could not be listed, or not to its end, with the
    // system's text for the reason.
    virtual void FolderFailed(const std::u16string& folder, const std::u16string& reason) = 0;
};

struct SearchSettings {
    std::u16string searchText;  // as typed; folded by the search when ignoreCase is set
    bool useUtf8 = false;       // decode every file as strict UTF-8
    bool ignoreCase = false;    // fold A-Z to a-z in the search text and in every file's text
    int codePage = 0;           // the legacy code page for files without a mark; 0: the system's
    int threads = 0;            // threads that walk and test files at once, the caller's among them; 0: one a usable core; 1: the caller's thread alone
};

// What the threads of a search on several threads did, counted over its
// runs, for benchmarks and tests; all zero for the caller's thread alone.
struct SearchCounts {
    std::uint64_t sleeps = 0;              // times a thread slept until work or answers were there for it
    std::uint64_t foldersListed = 0;       // listings made (or failed)
    std::uint64_t foldersOpenedAgain = 0;  // folders whose handle was not kept, opened again for a moment
    std::uint64_t storageWaits = 0;        // requests that waited for the storage, each handing its core over
    // How long the threads' shared state was held by one of them, which no
    // other could do meanwhile; measured in a build made to time it only
    // (TEXTSEARCH_TIME_THE_LOCK), else 0.
    std::uint64_t lockHeldNanoseconds = 0;
};

class SearchRunner;

// A search owns everything it needs: a snapshot of the settings, a matcher
// with its buffers for each thread, and the folders its walk has open. On
// one thread the walk runs on the caller's; with more, every thread (the
// caller's among them) lists folders and tests files as they come, and the
// caller's hands the answers on. Whatever the threads, `hits` receives every hit, and
// `problems` (when not null) every file and folder that could not be read,
// on the caller's thread, strictly in walk order, each as soon as every
// earlier file is decided: the same list every time. Both must outlive the
// search.
class Search {
public:
    // Fails with Exception when the code page is not supported.
    Search(const SearchSettings& settings, TResultLines& hits, TSearchProblems* problems = nullptr);
    ~Search();
    Search(const Search&) = delete;
    Search& operator=(const Search&) = delete;

    // Walks `folder` as FindFiles does, with `extensions` as the filter, and
    // tests every file that passes. Returns the walk's count. May be run
    // again; each run appends to the same hits.
    std::int32_t Run(const std::u16string& folder, const std::u16string& extensions);

    SearchCounts Counts() const;

private:
    std::unique_ptr<SearchRunner> runner_;
};

}  // namespace textsearch
