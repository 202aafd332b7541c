// Asking the shell to open a file, a folder or a web address.
#pragma once

#include <string>

namespace textsearch::ui {

// Opens `FileName` with the shell's default action (a web address in the
// default browser), with `Params` for a program it starts, in the folder part
// of `FileName`, owned by this thread's active window; `ShowCmd` is a Win32
// show command such as SW_SHOWNORMAL. True when the shell took the request.
bool ShellOpen(const std::u16string& FileName, const std::u16string& Params, int ShowCmd);

}  // namespace textsearch::ui
