// The 260-character wall of a Windows that has not lifted it, which Wine does
// not put up: while a MaxPathWall lives, this program's own calls of
// FindFirstFileExW and CreateFileW refuse a path that is not in the "\\?\"
// form and whose full path reaches MAX_PATH, with the error a real Windows
// gives, so that tests see what such a Windows does with the paths the
// program hands it.
#pragma once

namespace textsearch::testing {

class MaxPathWall {
public:
    // Fails the test when this program does not import both calls.
    MaxPathWall();
    ~MaxPathWall();
    MaxPathWall(const MaxPathWall&) = delete;
    MaxPathWall& operator=(const MaxPathWall&) = delete;

    // How many calls the wall has refused since it went up.
    static long Refused();
};

}  // namespace textsearch::testing
