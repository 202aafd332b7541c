// The search run: the settings of the current search and the walk's visitor
// that tests each candidate file and reports the hits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "errors.h"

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

// The settings of the search under way. Store them with StoreSearchSettings;
// whenever IgnoreCase is true, SearchText is already lower-cased.
extern std::u16string SearchText;
extern bool UseUtf8;
extern bool IgnoreCase;

// Where MatchFile appends its hits; the front end binds it before a search.
extern TResultLines* ResultLines;

// Told about each file whose text could not be loaded, before the failure
// goes on to the walk. May be null.
using TLoadFailureProc = void (*)(const std::u16string& Path, const Exception& failure);
extern TLoadFailureProc OnLoadFailure;

// Stores the settings as one press of the search command does: IgnoreCase,
// then SearchText (lower-cased when IgnoreCase is set), then UseUtf8.
void StoreSearchSettings(const std::u16string& text, bool useUtf8, bool ignoreCase);

// The walk's visitor. On fkMatch it loads the file's text, folds its ASCII
// letters when IgnoreCase is set, and appends `Path` to ResultLines when
// SearchText occurs in it. Other kinds do nothing; `Stop` is never touched.
// A file that cannot be loaded makes the call fail, and nothing is appended.
void MatchFile(const std::u16string& Path, std::int32_t Kind, bool& Stop);

}  // namespace textsearch
