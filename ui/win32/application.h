// The program's side of Windows: the common controls, the message loop with
// the keyboard navigation of a dialog, the application's title and the
// top-level error box. Nothing here keeps state of its own.
#pragma once

#include <windows.h>

#include <exception>
#include <string>
#include <utility>

#include "error_text.h"

namespace textsearch::ui {

// Loads the common controls the window uses and makes the calling thread a
// single-threaded COM apartment, as the shell's open requests and the answers
// to assistive technology need; call once, on the window's thread, before
// any window.
void InitializeApplication();

// Runs the message loop until `mainWindow` is gone (closing it destroys it)
// or WM_QUIT arrives.
void RunMessageLoop(HWND mainWindow);

// Handles every message waiting in this thread's queue, as the loop would.
void ProcessPendingMessages();

// The application's title: the program file's name without its extension.
std::u16string ApplicationTitle();

// Shows `message` by the rule of ErrorBoxText, modally: error icon, one OK
// button, titled with the application's title, owned by the active window.
void ShowErrorBox(const std::u16string& message);

// Runs an event handler; a failure leaving it is shown in the error box
// instead of unwinding through Windows, and the program goes on.
template <typename Handler>
void RunHandler(Handler&& handler) noexcept {
    try {
        std::forward<Handler>(handler)();
    } catch (...) {
        ShowErrorBox(FailureMessage(std::current_exception()));
    }
}

}  // namespace textsearch::ui
