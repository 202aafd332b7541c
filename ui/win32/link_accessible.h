// What assistive technology is told about a label that opens something when
// clicked: a link (role link, state linked) with a default action, as the
// system's own link control is. Everything else (its name, place, parent) is
// the system's standard answer for the window.
#pragma once

#include <windows.h>

namespace textsearch::ui {

// The message a link window receives when assistive technology asks for its
// default action; it is posted, so that the caller is not held up by
// whatever the click starts.
inline constexpr UINT kLinkDefaultAction = WM_APP + 0x4C;

// Answers WM_GETOBJECT for the link window `link` (its wParam and lParam).
// Returns 0 for objects other than the window's client, or when the system's
// accessibility library is missing, so that the caller passes the message
// on to the window's default procedure.
LRESULT AnswerLinkObjectRequest(HWND link, WPARAM wParam, LPARAM lParam);

}  // namespace textsearch::ui
