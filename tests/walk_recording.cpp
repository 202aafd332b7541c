/*
 * Records the visitor calls of a real folder walk, and builds the calls that walk should make from
 * the standard library's listing. The recorder passes itself to FindFiles as the visitor, so its
 * lists fill while the walk runs and are read afterwards. Both sides produce the same kind of
 * record, which can be compared call by call.
 */
#include "walk_recording.h"

#include <algorithm>
#include <filesystem>

#include "io/open_folders.h"
#include "test_support.h"

namespace textsearch::testing {

std::ostream& operator<<(std::ostream& out, const Call& c) {
    // The kind is the index here, so the names must stay in the order of the kinds' values, and
    // only 0 to 2 may be printed.
    static const char* const kinds[] = {"match", "folder", "file"};
    return out << kinds[c.kind] << " " << c.path;
}

std::int32_t WalkRecorder::Walk(const std::string& path, const std::string& filter) {
    calls.clear();
    failedFolders.clear();
    OpenFolders folders;
    return FindFiles(U16(path), U16(filter), *this, folders);
}

long WalkRecorder::Count(int kind) const {
    return std::count_if(calls.begin(), calls.end(), [kind](const Call& c) { return c.kind == kind; });
}

long WalkRecorder::Count(const Call& call) const { return std::count(calls.begin(), calls.end(), call); }

void WalkRecorder::Visit(const std::u16string& path, std::int32_t kind, bool& stop) {
    // The call is stored first, because `act` is given the stored element; that reference holds
    // only until the list grows.
    calls.push_back({U8(path), kind});
    if (act) act(calls.back(), stop);
}

void WalkRecorder::ListingFailed(const std::u16string& folder, int /*errorCode*/) {
    failedFolders.push_back(U8(folder));
}

// A folder is told on entry and again after each subfolder. For t holding folder s, then file f:
// folder t, folder t/s, folder t, file t/f, match t/f, and the count grows by 1.
void ExpectedWalk(const std::string& folder, std::vector<Call>& calls, int& count) {
    calls.push_back({folder, fkFolder});
    for (const auto& entry : std::filesystem::directory_iterator(FsPath(folder))) {
#ifdef _WIN32
        // On Windows the narrow string() would go through a code page, while the recorded paths
        // are UTF-8.
        const std::u8string name = entry.path().filename().u8string();
        const std::string path = folder + kSep + std::string(name.begin(), name.end());
#else
        const std::string path = folder + kSep + entry.path().filename().string();
#endif
        if (entry.is_directory()) {
            ExpectedWalk(path, calls, count);
            calls.push_back({folder, fkFolder});
        } else {
            calls.push_back({path, fkFile});
            calls.push_back({path, fkMatch});
            ++count;
        }
    }
}

}  // namespace textsearch::testing
