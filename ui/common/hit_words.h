// The words of the results box's own two menu items, in the window's
// language (Simplified Chinese) with their accelerator letters, as
// Windows' own menus say them for a file: both windows show them.
#pragma once

#include <string_view>

namespace textsearch::ui {

// Opens the hit in its default program.
inline constexpr std::u16string_view kOpenHitWords = u"打开(&O)";
// Opens the folder that holds the hit, the hit selected.
inline constexpr std::u16string_view kShowHitInFolderWords = u"打开文件所在的位置(&I)";

}  // namespace textsearch::ui
