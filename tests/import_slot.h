// This program's own calls of a system library's function, through the slot
// of its import table: a test puts a stand-in there to see or change what
// the program hands the system and what it gets back.
#pragma once

namespace textsearch::testing {

// The slot through which this program's code calls `function` of `library`
// ("shell32.dll"); null when it imports no such call.
void** ImportSlot(const char* library, const char* function);
inline void** Kernel32ImportSlot(const char* function) { return ImportSlot("kernel32.dll", function); }

// Puts `replacement` into `slot` and gives back what was there.
void* SwapImport(void** slot, void* replacement);

}  // namespace textsearch::testing
