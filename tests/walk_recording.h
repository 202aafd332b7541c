// Recording the calls of a folder walk, and the walk a tree must give.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace textsearch::testing {

struct Call {
    std::string path;
    int kind;
    bool operator==(const Call&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Call& c);

// The walk takes a plain procedure, so the recording visitor reaches its
// state through these: every call lands in g_calls, then g_act (if set)
// may set the stop flag or fail.
extern std::vector<Call> g_calls;
extern std::function<void(const Call&, bool& stop)> g_act;
void Record(const std::u16string& path, std::int32_t kind, bool& stop);

// The walk as it must come out when every file passes, built from the
// standard library's own listing, which yields entries in the same
// file-system order and follows links to folders. Adds the files to `count`.
void ExpectedWalk(const std::string& folder, std::vector<Call>& calls, int& count);

}  // namespace textsearch::testing
