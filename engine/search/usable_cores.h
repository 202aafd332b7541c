// How many cores this process may run on.
#pragma once

namespace textsearch {

// The cores the process's affinity allows, at least 1.
int UsableCores();

}  // namespace textsearch
