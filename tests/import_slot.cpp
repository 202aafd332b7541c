/*
 * Walks the import table of the running executable in memory to find the pointer its calls go
 * through, and exchanges that pointer. SwapImport takes the slot ImportSlot found; passing its
 * result back in later restores the original.
 */
#include "import_slot.h"

#include <windows.h>

#include <cstring>

namespace textsearch::testing {

void** ImportSlot(const char* library, const char* function) {
    // A null name gives the executable itself, so imports of other loaded modules are not
    // searched. The table's offsets count from this base.
    auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* headers = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto* imported = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         imported->Name != 0; ++imported) {
        if (_stricmp(reinterpret_cast<const char*>(base + imported->Name), library) != 0) continue;
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + imported->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + imported->FirstThunk);
        // The two arrays run in parallel: the loader overwrites the slots with addresses, so names
        // are read from the other one.
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            // An import by ordinal has no name to compare.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            const auto* named = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(named->Name), function) == 0)
                return reinterpret_cast<void**>(&slots->u1.Function);
        }
    }
    return nullptr;
}

void* SwapImport(void** slot, void* replacement) {
    DWORD protection = 0;
    // The table may lie in read-only memory, where the write would fault; the old protection is
    // kept to be put back afterwards.
    VirtualProtect(slot, sizeof(void*), PAGE_READWRITE, &protection);
    void* previous = *slot;
    *slot = replacement;
    VirtualProtect(slot, sizeof(void*), protection, &protection);
    FlushInstructionCache(GetCurrentProcess(), slot, sizeof(void*));
    return previous;
}

}  // namespace textsearch::testing
