// Windows sets no small limit on a process's handles.
#include <cstdint>

#include "io/descriptor_budget.h"
#include "textsearch/process_limits.h"

namespace textsearch {

std::size_t DescriptorsLeft() { return SIZE_MAX; }

void RaiseOpenFileLimit() {}

}  // namespace textsearch
