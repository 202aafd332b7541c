// The host's own text for one of its error codes.
#pragma once

#include <string>

namespace textsearch {

// errno values on POSIX, GetLastError() values on Windows; without the line
// end and full stop that Windows puts after its texts.
std::u16string SystemErrorText(int code);

}  // namespace textsearch
