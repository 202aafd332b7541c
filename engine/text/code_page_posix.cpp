// The ANSI code page a POSIX system implies: the one its locale would have
// on Windows.
#include <cstdlib>

#include "textsearch/code_page.h"

namespace textsearch {

int SystemAnsiCodePage() {
    // The C library's order for the character-type category.
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != 0) return CodePageForLocale(value);
    }
    return CodePageForLocale("C");
}

}  // namespace textsearch
