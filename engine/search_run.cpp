/*
 * Holds the settings of a search as globals that MatchFile reads for each match the walk reports,
 * so they and ResultLines must be set before the walk starts.
 */
#include "search_run.h"

#include <optional>

#include "kelFindFile.h"
#include "runtime.h"
#include "text_match.h"

namespace textsearch {

std::u16string SearchText;
bool UseUtf8 = false;
bool IgnoreCase = false;
TResultLines* ResultLines = nullptr;
TLoadFailureProc OnLoadFailure = nullptr;

void StoreSearchSettings(const std::u16string& text, bool useUtf8, bool ignoreCase) {
    IgnoreCase = ignoreCase;
    SearchText = text;
    if (IgnoreCase) LowerCaseInPlace(SearchText);
    UseUtf8 = useUtf8;
}

void MatchFile(const std::u16string& Path, std::int32_t Kind, bool& /*Stop*/) {
    if (Kind != fkMatch) return;
    // One matcher serves a whole search; it is rebuilt when the settings change.
    static std::optional<TextMatcher> matcher;
    // The matcher is shared by all calls without a lock, so calls must not overlap.
    if (!matcher || !matcher->IsFor(SearchText, UseUtf8, IgnoreCase)) matcher.emplace(SearchText, UseUtf8, IgnoreCase);
    bool hit;
    try {
        hit = matcher->FileContains(Path);
    } catch (const Exception& failure) {
        if (OnLoadFailure != nullptr) OnLoadFailure(Path, failure);
        // Rethrown before the append below, which would read hit while it is still unset.
        throw;
    }
    if (hit) ResultLines->Append(Path);
}

}  // namespace textsearch
