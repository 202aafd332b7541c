// What the top-level error box says about a failure that left an event
// handler. Shared by both windows.
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace textsearch::ui {

// The text an error box shows for `message`: a "." is appended when the
// message's last character sorts after ".".
std::u16string ErrorBoxText(std::u16string_view message);

// The message of a failure: the engine's own text for its exceptions,
// "Out of memory" for std::bad_alloc, what() of any other std::exception.
std::u16string FailureMessage(std::exception_ptr failure);

}  // namespace textsearch::ui
