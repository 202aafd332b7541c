// Small string routines the walk and the search share. Text is UTF-16 with
// 1-based positions, as the rest of the engine uses it.
#pragma once

#include <string>
#include <string_view>

namespace textsearch {

// Maps only 'A'..'Z' to 'a'..'z'; every other code unit, non-ASCII letters
// included, is left unchanged.
std::u16string LowerCase(std::u16string_view text);
void LowerCaseInPlace(std::u16string& text);

// 1-based index of the first occurrence of `sub` in `text`, compared code unit
// by code unit; 0 when it does not occur and 0 when either side is empty.
std::size_t Pos(std::u16string_view sub, std::u16string_view text);

// The extension of `name`: from the last '.' to the end, dot included, when
// the last of '.', '\\' and ':' in it is the dot; otherwise empty.
std::u16string_view ExtractFileExt(std::u16string_view name);

// `text` up to and including its last path separator or ':'; empty when it
// holds neither.
std::u16string_view ExtractFilePath(std::u16string_view text);

}  // namespace textsearch
