/*
 * Settles the settings of a search once, then hands every run to the runner chosen for them:
 * WalkAlone for one thread, the parallel one otherwise. WalkAlone is the visitor of its own walk:
 * FindFiles calls back into Visit, which asks the matcher about each file that passed the filter
 * and appends a hit at once, so hits come in walk order. The walk and the matcher share one set of
 * open folders.
 */
#include "textsearch/search.h"

#include "io/open_folders.h"
#include "textsearch/system_error_text.h"
#include "match/text_match.h"
#include "search/runner.h"
#include "search/usable_cores.h"
#include "textsearch/code_page.h"
#include "textsearch/runtime.h"
#include "walk/kelFindFile.h"

namespace textsearch {

namespace {

SearchSettings Resolved(const SearchSettings& given) {
    SearchSettings settings = given;
    if (settings.ignoreCase) LowerCaseInPlace(settings.searchText);
    // Zero is replaced before the check, so the system's own code page is checked too. An
    // unsupported one throws out of the Search constructor before a runner is made.
    if (settings.codePage == 0) settings.codePage = SystemAnsiCodePage();
    if (!IsSupportedCodePage(settings.codePage)) throw Exception(u"Unsupported code page");
    // Every thread of the search lists and decides alike, the caller's
    // among them: one a core.
    if (settings.threads <= 0) settings.threads = UsableCores();
    return settings;
}

// The walk's visitor when the caller's thread does all the work: it tests
// the files that pass the filter and reports the hits and the failures.
class WalkAlone : public SearchRunner, private TWalkVisitor {
public:
    WalkAlone(const SearchSettings& settings, TResultLines& hits, TSearchProblems* problems)
        : descriptors_(1),
          matcher_(MatcherFor(settings, nullptr, descriptors_)),
          folders_(descriptors_.FolderHandles()),
          hits_(hits),
          problems_(problems) {}

    std::int32_t Run(const std::u16string& folder, const std::u16string& extensions) override {
        return FindFiles(folder, extensions, *this, folders_);
    }

private:
    void Visit(const std::u16string& path, std::int32_t kind, bool& /*stop*/) override {
        if (kind != fkMatch) return;
        bool hit;
        try {
            hit = matcher_->FileContains(path, &folders_);
        } catch (...) {
            // Every exception comes through here and is thrown on, whether or not TellFileFailure
            // reports it.
            TellFileFailure(problems_, path, std::current_exception());
            throw;  // the walk does not count the file
        }
        // Outside the try, so that a failure of the list itself is not reported as a failure of
        // the file.
        if (hit) hits_.Append(path);
    }

    void ListingFailed(const std::u16string& folder, int errorCode) override {
        if (problems_ != nullptr) problems_->FolderFailed(folder, SystemErrorText(errorCode));
    }

    // Declared first because the matcher and the folders are built from it: members are built in
    // this order and destroyed in reverse, so it outlives both.
    DescriptorBudget descriptors_;
    std::unique_ptr<TextMatcher> matcher_;
    OpenFolders folders_;
    TResultLines& hits_;
    TSearchProblems* problems_;
};

}  // namespace

std::unique_ptr<TextMatcher> MatcherFor(const SearchSettings& settings, SharedWork* helpers,
                                        DescriptorBudget& descriptors, DiskWaits* diskWaits, BufferPool* buffers) {
    LargeFiles largeFiles;
    largeFiles.helpers = helpers;
    return std::make_unique<TextMatcher>(settings.searchText, settings.useUtf8, settings.ignoreCase,
                                         settings.codePage, TextMatcher::kChunkBytes, largeFiles, &descriptors,
                                         diskWaits, buffers);
}

void TellFileFailure(TSearchProblems* problems, const std::u16string& path, const std::exception_ptr& failure) {
    if (problems == nullptr || !failure) return;
    try {
        // Throwing it again lets the handlers sort it by type; a null pointer must be turned away
        // first, as it may not be rethrown. An exception out of FileFailed is not caught by the
        // second handler and reaches the caller.
        std::rethrow_exception(failure);
    } catch (const Exception& engineFailure) {
        problems->FileFailed(path, engineFailure);
    } catch (...) {
        // Not one of the engine's: the file is simply not listed.
    }
}

std::unique_ptr<SearchRunner> MakeWalkAloneRunner(const SearchSettings& settings, TResultLines& hits,
                                                  TSearchProblems* problems) {
    return std::make_unique<WalkAlone>(settings, hits, problems);
}

Search::Search(const SearchSettings& given, TResultLines& hits, TSearchProblems* problems) {
    const SearchSettings settings = Resolved(given);
    // The resolved count decides: 0 threads given with one usable core becomes 1 and runs on the
    // caller's thread.
    runner_ = settings.threads == 1 ? MakeWalkAloneRunner(settings, hits, problems)
                                    : MakeParallelRunner(settings, hits, problems);
}

Search::~Search() = default;

std::int32_t Search::Run(const std::u16string& folder, const std::u16string& extensions) {
    return runner_->Run(folder, extensions);
}

// WalkAlone does not override Counts, so a search on one thread returns a default SearchCounts.
SearchCounts Search::Counts() const { return runner_->Counts(); }

}  // namespace textsearch
