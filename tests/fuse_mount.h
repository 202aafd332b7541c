// A FUSE file system of the tests' own, mounted for as long as the object
// lives: its program runs in the foreground, the mount is waited for, and
// at the end it is unmounted and the program waited for.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace textsearch::testing {

class FuseMount {
public:
    // Runs `program` with `arguments`, which name `mountPoint` where the
    // program takes it. Mounted() says whether the mount came up.
    FuseMount(const std::string& program, const std::vector<std::string>& arguments, std::string mountPoint);
    ~FuseMount();
    FuseMount(const FuseMount&) = delete;
    FuseMount& operator=(const FuseMount&) = delete;

    bool Mounted() const { return mounted_; }

private:
    std::string mountPoint_;
    pid_t program_ = -1;
    bool mounted_ = false;
};

}  // namespace textsearch::testing
