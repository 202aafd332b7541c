/*
 * Counts the cores in the calling thread's affinity mask, else takes the library's count, else 1.
 */
#include <sched.h>

#include <thread>

#include "search/usable_cores.h"

namespace textsearch {

int UsableCores() {
    cpu_set_t allowed;
    // Fails where the kernel's mask is larger than cpu_set_t.
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        const int count = CPU_COUNT(&allowed);
        if (count > 0) return count;
    }
    const unsigned count = std::thread::hardware_concurrency();
    return count > 0 ? static_cast<int>(count) : 1;
}

}  // namespace textsearch
