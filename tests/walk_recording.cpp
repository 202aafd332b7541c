#include "walk_recording.h"

#include <filesystem>

#include "kelFindFile.h"
#include "test_support.h"

namespace textsearch::testing {

std::vector<Call> g_calls;
std::function<void(const Call&, bool& stop)> g_act;

std::ostream& operator<<(std::ostream& out, const Call& c) {
    static const char* const kinds[] = {"match", "folder", "file"};
    return out << kinds[c.kind] << " " << c.path;
}

void Record(const std::u16string& path, std::int32_t kind, bool& stop) {
    g_calls.push_back({U8(path), kind});
    if (g_act) g_act(g_calls.back(), stop);
}

void ExpectedWalk(const std::string& folder, std::vector<Call>& calls, int& count) {
    calls.push_back({folder, fkFolder});
    for (const auto& entry : std::filesystem::directory_iterator(FsPath(folder))) {
#ifdef _WIN32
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
