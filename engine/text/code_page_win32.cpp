// The ANSI code page of a Windows system is its own.
#include <windows.h>

#include "textsearch/code_page.h"

namespace textsearch {

int SystemAnsiCodePage() { return static_cast<int>(GetACP()); }

}  // namespace textsearch
