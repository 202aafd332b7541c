/*
 * Keeps one search's settings in module variables and tests each file against them with a fresh
 * matcher. StoreSearchSettings must run, and ResultLines be bound, before a walk calls MatchFile.
 */
#include "search/search_run.h"

#include "match/text_match.h"
#include "textsearch/code_page.h"
#include "textsearch/runtime.h"
#include "walk/kelFindFile.h"

namespace textsearch {

std::u16string SearchText;
bool UseUtf8 = false;
bool IgnoreCase = false;
TResultLines* ResultLines = nullptr;

void StoreSearchSettings(const std::u16string& text, bool useUtf8, bool ignoreCase) {
    IgnoreCase = ignoreCase;
    SearchText = text;
    // Folds the stored copy, so the caller's text stays as given.
    if (IgnoreCase) LowerCaseInPlace(SearchText);
    UseUtf8 = useUtf8;
}

void MatchFile(const std::u16string& Path, std::int32_t Kind, bool& /*Stop*/) {
    if (Kind != fkMatch) return;
    // Nothing is kept from one call to the next.
    TextMatcher matcher(SearchText, UseUtf8, IgnoreCase, SystemAnsiCodePage());
    if (matcher.FileContains(Path)) ResultLines->Append(Path);
}

}  // namespace textsearch
