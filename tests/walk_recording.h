// Recording the calls of a folder walk, and the walk a tree must give.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "walk/kelFindFile.h"

namespace textsearch::testing {

// One visitor call, with the path in UTF-8.
struct Call {
    std::string path;
    int kind;
    bool operator==(const Call&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Call& c);

// Records every call of a walk in order, and the folders that could not be
// listed; `act`, when set, sees each call as it comes and may set the stop
// flag or fail.
class WalkRecorder : public TWalkVisitor {
public:
    std::vector<Call> calls;
    std::vector<std::string> failedFolders;
    std::function<void(const Call&, bool& stop)> act;

    // Walks `path` with `filter` (both UTF-8), after forgetting what an
    // earlier walk recorded; returns the walk's count.
    std::int32_t Walk(const std::string& path, const std::string& filter);

    // How many recorded calls are of `kind`, or equal `call`.
    long Count(int kind) const;
    long Count(const Call& call) const;

    void Visit(const std::u16string& path, std::int32_t kind, bool& stop) override;
    void ListingFailed(const std::u16string& folder, int errorCode) override;
};

// The walk as it must come out when every file passes, built from the
// standard library's own listing, which yields entries in the same
// file-system order and follows links to folders. Adds the files to `count`.
void ExpectedWalk(const std::string& folder, std::vector<Call>& calls, int& count);

}  // namespace textsearch::testing
