/*
 * Turns an errno code into the C library's message, as UTF-16.
 */
#include <cstring>

#include "textsearch/host_path.h"
#include "textsearch/system_error_text.h"

namespace textsearch {

std::u16string SystemErrorText(int code) { return TextFromHostBytes(std::strerror(code)); }

}  // namespace textsearch
