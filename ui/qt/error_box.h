// The program's top-level error handling: a failure that leaves an event
// handler is shown in an error box and the program goes on.
#pragma once

#include <exception>
#include <string>
#include <utility>

#include "error_text.h"

namespace textsearch::ui {

// Shows `message` by the rule of ErrorBoxText, modally: error icon, one OK
// button, titled with the application's title.
void ShowErrorBox(const std::u16string& message);

// Runs an event handler; a failure leaving it is shown instead of reaching Qt.
template <typename Handler>
void RunHandler(Handler&& handler) {
    try {
        std::forward<Handler>(handler)();
    } catch (...) {
        ShowErrorBox(FailureMessage(std::current_exception()));
    }
}

}  // namespace textsearch::ui
