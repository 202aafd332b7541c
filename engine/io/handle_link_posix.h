// The kernel's link to an open descriptor, /proc/self/fd/N: a name for the
// very file a handle holds, through which it can be opened anew or asked
// about by calls that take a name (where /proc is mounted).
#pragma once

#include <cstdio>

namespace textsearch {

class HandleLink {
public:
    explicit HandleLink(int fd) { std::snprintf(text_, sizeof text_, "/proc/self/fd/%d", fd); }
    const char* c_str() const { return text_; }

private:
    char text_[32];
};

}  // namespace textsearch
