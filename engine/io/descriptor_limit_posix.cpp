// The limit of open descriptors on Linux: what is left of it (the soft limit
// less the entries of /proc/self/fd), and raising it.
#include <dirent.h>
#include <sys/resource.h>

#include <cstdint>

#include "io/descriptor_budget.h"
#include "textsearch/process_limits.h"

namespace textsearch {

namespace {

// Where /proc cannot be read: the three standard streams and a few more.
constexpr std::size_t kAssumedOpen = 16;

std::size_t DescriptorsOpen() {
    DIR* fds = opendir("/proc/self/fd");
    if (fds == nullptr) return kAssumedOpen;
    std::size_t open = 0;
    while (const dirent* entry = readdir(fds)) {
        if (entry->d_name[0] != '.') ++open;
    }
    closedir(fds);
    return open > 0 ? open - 1 : 0;  // not the listing's own
}

}  // namespace

std::size_t DescriptorsLeft() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return SIZE_MAX;
    const std::size_t open = DescriptorsOpen();
    return limit.rlim_cur > open ? static_cast<std::size_t>(limit.rlim_cur) - open : 0;
}

void RaiseOpenFileLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == limit.rlim_max) return;
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace textsearch
