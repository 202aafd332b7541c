// Opening a hit of the results box from the shell: the file in the program
// registered for it, or Explorer's window of its folder with it selected.
// A path of MAX_PATH characters or more goes to the shell in its long form
// ("\\?\C:\...", "\\?\UNC\..."), a shorter one as the plain full path.
#pragma once

#include <string>

namespace textsearch::ui {

// The path the shell is handed for `hit`: made absolute as the system makes
// a path absolute, in the long form from MAX_PATH characters on.
std::wstring ShellPathOf(const std::u16string& hit);

// Opens `hit` with the "open" verb of the program registered for it, owned
// by this thread's active window. Fails with EFOpenError, naming the full
// path and the system's reason, when the file is not there or nothing
// opens it.
void OpenHit(const std::u16string& hit);

// Opens the folder that holds `hit` in Explorer with `hit` selected
// (SHOpenFolderAndSelectItems). Fails as OpenHit does.
void ShowHitInFolder(const std::u16string& hit);

}  // namespace textsearch::ui
