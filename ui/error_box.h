// The program's top-level error handling: a failure that leaves an event
// handler is shown in an error box and the program goes on.
#pragma once

#include <QString>
#include <exception>
#include <utility>

namespace textsearch::ui {

// The text an error box shows for `message`: a "." is appended when the
// message's last character sorts after ".".
QString ErrorBoxText(const QString& message);

// Shows `message` modally: error icon, one OK button, titled with the
// application's title.
void ShowErrorBox(const QString& message);

// The text of a failure that left a handler.
QString FailureMessage(std::exception_ptr failure);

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
