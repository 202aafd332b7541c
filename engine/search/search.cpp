#include "textsearch/search.h"

#include "io/open_folders.h"
#include "io/system_error_text.h"
#include "match/text_match.h"
#include "textsearch/code_page.h"
#include "textsearch/runtime.h"
#include "walk/kelFindFile.h"

namespace textsearch {

namespace {

std::u16string Folded(const SearchSettings& settings) {
    return settings.ignoreCase ? LowerCase(settings.searchText) : settings.searchText;
}

int CodePageOf(const SearchSettings& settings) {
    const int codePage = settings.codePage != 0 ? settings.codePage : SystemAnsiCodePage();
    if (!IsSupportedCodePage(codePage)) throw Exception(u"Unsupported code page");
    return codePage;
}

}  // namespace

// The walk's visitor for one search: it tests the files that pass the
// filter and reports the hits and the failures.
class Search::Walker : public TWalkVisitor {
public:
    Walker(const SearchSettings& settings, TResultLines& hits, TSearchProblems* problems)
        : matcher_(Folded(settings), settings.useUtf8, settings.ignoreCase, CodePageOf(settings)),
          hits_(hits),
          problems_(problems) {}

    std::int32_t Walk(const std::u16string& folder, const std::u16string& extensions) {
        return FindFiles(folder, extensions, *this, folders_);
    }

    void Visit(const std::u16string& path, std::int32_t kind, bool& /*stop*/) override {
        if (kind != fkMatch) return;
        bool hit;
        try {
            hit = matcher_.FileContains(path, &folders_);
        } catch (const Exception& failure) {
            if (problems_ != nullptr) problems_->FileFailed(path, failure);
            throw;  // the walk does not count the file
        }
        if (hit) hits_.Append(path);
    }

    void ListingFailed(const std::u16string& folder, int errorCode) override {
        if (problems_ != nullptr) problems_->FolderFailed(folder, SystemErrorText(errorCode));
    }

private:
    TextMatcher matcher_;
    OpenFolders folders_;
    TResultLines& hits_;
    TSearchProblems* problems_;
};

Search::Search(const SearchSettings& settings, TResultLines& hits, TSearchProblems* problems)
    : walker_(std::make_unique<Walker>(settings, hits, problems)) {}

Search::~Search() = default;

std::int32_t Search::Run(const std::u16string& folder, const std::u16string& extensions) {
    return walker_->Walk(folder, extensions);
}

}  // namespace textsearch
