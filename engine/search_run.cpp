#include "search_run.h"

#include "kelFindFile.h"
#include "load_file_text.h"
#include "runtime.h"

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
    std::u16string text;
    try {
        text = LoadFileText(Path, UseUtf8);
    } catch (const Exception& failure) {
        if (OnLoadFailure != nullptr) OnLoadFailure(Path, failure);
        throw;
    }
    // Folding keeps every line end where it is, so the text needs no new split.
    if (IgnoreCase) LowerCaseInPlace(text);
    if (Pos(SearchText, text) > 0) ResultLines->Append(Path);
}

}  // namespace textsearch
