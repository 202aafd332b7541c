/*
 * Counts the bits set in the process's affinity mask, else takes the library's count, else 1.
 */
#include <windows.h>

#include <bitset>
#include <thread>

#include "search/usable_cores.h"

namespace textsearch {

int UsableCores() {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    // The call can succeed with a mask of 0 when threads span processor groups.
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
        return static_cast<int>(std::bitset<sizeof(DWORD_PTR) * 8>(process).count());
    }
    const unsigned count = std::thread::hardware_concurrency();
    return count > 0 ? static_cast<int>(count) : 1;
}

}  // namespace textsearch
