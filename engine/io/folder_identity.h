// What tells one folder from another: a walk that meets a folder it is
// already walking (through a link back up) does not walk it again.
#pragma once

#include <cstdint>

namespace textsearch {

// The device and inode, or on Windows the volume's serial number and the
// 128-bit file id. `known` is false where the host cannot say.
struct FolderIdentity {
    bool known = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t inodeHigh = 0;  // the upper half of a 128-bit file id
    bool operator==(const FolderIdentity&) const = default;
};

}  // namespace textsearch
