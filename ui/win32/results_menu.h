// The results box's menu, in place of the system edit box's own: open the
// hit under the pointer (or on the caret's line, from the keyboard), open
// its folder with it selected, and the system's commands that apply to a
// read-only box, Copy and Select All, in the words of Chinese Windows.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace textsearch::ui {

// The menu's items, top to bottom (a separator between the hit's two and
// the edit commands).
inline constexpr wchar_t kCopyWords[] = L"复制(&C)";
inline constexpr wchar_t kSelectAllWords[] = L"全选(&A)";

// The hit (a whole line of the word-wrapped box `memo`) drawn on the row at
// `y` of its client area; none where no row of text is (below the last
// one, an empty box).
std::optional<std::u16string> HitOnRowAt(HWND memo, int y);

// Gives `memo` the menu: the right button and the keys that ask for a menu
// (the Menu key, Shift+F10) show it; a failure of an item is shown in the
// error box.
void AttachResultsMenu(HWND memo);

}  // namespace textsearch::ui
