// Asking the desktop to open a file, a folder or a web address.
#pragma once

#include <QString>

namespace textsearch::ui {

inline constexpr int SW_SHOWNORMAL = 1;

// Opens `FileName` with the desktop's default program (a web address in the
// default browser). With `Params`, `FileName` is run as a program with those
// arguments, split like a command line but never given to a shell, in the
// folder part of `FileName`. `ShowCmd` is the window state the caller asks
// for; the desktop decides it here. True when the desktop took the request.
bool ShellOpen(const QString& FileName, const QString& Params, int ShowCmd);

}  // namespace textsearch::ui
