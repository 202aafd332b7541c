// The search run as a plain visitor: the settings of the current search in
// three module variables, and the walk's visitor MatchFile that tests each
// candidate file with them and reports the hits. The front ends use a Search
// object instead; this form serves the tests and the literal oracle, and
// runs on one thread only.
#pragma once

#include <cstdint>
#include <string>

#include "textsearch/search.h"

namespace textsearch {

// The settings of the search under way. Store them with StoreSearchSettings;
// whenever IgnoreCase is true, SearchText is already lower-cased. Files
// without a mark are read in the code page the system implies.
extern std::u16string SearchText;
extern bool UseUtf8;
extern bool IgnoreCase;

// Where MatchFile appends its hits: the one other variable of this form,
// since a plain visitor reaches its results through module state only. Null
// until its user binds a list.
extern TResultLines* ResultLines;

// Stores the settings as one press of the search command does: IgnoreCase,
// then SearchText (lower-cased when IgnoreCase is set), then UseUtf8.
void StoreSearchSettings(const std::u16string& text, bool useUtf8, bool ignoreCase);

// The walk's visitor. On fkMatch it decides, by the same matcher a Search
// uses, whether the file's text (its ASCII letters folded when IgnoreCase
// is set) holds SearchText, and appends `Path` to ResultLines when it does.
// Other kinds do nothing; `Stop` is never touched. A file that cannot be
// loaded makes the call fail, and nothing is appended.
void MatchFile(const std::u16string& Path, std::int32_t Kind, bool& Stop);

}  // namespace textsearch
