#include "kelFindFile.h"

#include "host_path.h"
#include "runtime.h"

namespace textsearch {

namespace {

constexpr std::u16string_view kListingSuffix = u"*.*";
constexpr std::u16string_view kCatchAll = u"*.*";

struct Filter {
    std::u16string lowered;
    bool passesAll;
};

// Folders whose listings are open between the walk's start and this level.
struct OpenFolder {
    FolderIdentity identity;
    const OpenFolder* parent;
};

bool IsOpenAbove(const FolderIdentity& folder, const OpenFolder* above) {
    if (!folder.known) return false;
    for (; above != nullptr; above = above->parent) {
        if (above->identity == folder) return true;
    }
    return false;
}

bool IsDotOrDotDot(const std::u16string& name) { return name == u"." || name == u".."; }

bool Passes(const Filter& filter, std::u16string_view name, std::u16string& scratch) {
    scratch.assign(ExtractFileExt(name));
    LowerCaseInPlace(scratch);
    return Pos(scratch, filter.lowered) > 0 || filter.passesAll;
}

// One level. `path` holds the level's path on entry and is used as the
// walk's one path buffer: every path handed on is built in it, and it holds
// the folder text again when the level returns.
std::int32_t WalkLevel(std::u16string& path, const Filter& filter, TFindFileProc proc,
                       const OpenFolder* above) {
    if (path.empty()) return 0;
    if (path.back() == kPathSeparator) path.pop_back();
    const std::size_t folderLength = path.size();
    std::int32_t count = 0;
    bool stop = false;
    TSearchRec rec;
    std::u16string extension;
    try {
        if (proc != nullptr) proc(path, fkFolder, stop);
        path += kPathSeparator;
        path += kListingSuffix;
        int code = FindFirst(path, faAnyFile, rec);
        path.resize(folderLength);
        if (code == 0 && IsOpenAbove(rec.Folder, above)) code = -1;
        const OpenFolder here{rec.Folder, above};
        while (code == 0 && !stop) {
            try {
                path.resize(folderLength);
                if (IsDirectoryEntry(rec)) {
                    if (!IsDotOrDotDot(rec.Name)) {
                        path += kPathSeparator;
                        path += rec.Name;
                        count += WalkLevel(path, filter, proc, &here);
                        path.resize(folderLength);
                        if (proc != nullptr) proc(path, fkFolder, stop);
                    }
                } else {
                    path += kPathSeparator;
                    path += rec.Name;
                    if (proc != nullptr) proc(path, fkFile, stop);
                    if (Passes(filter, rec.Name, extension)) {
                        if (proc != nullptr) proc(path, fkMatch, stop);
                        ++count;
                    }
                }
            } catch (...) {
                // A failing entry is skipped; the walk goes on with the next.
            }
            code = FindNext(rec);
        }
    } catch (...) {
        // A failure outside an entry ends this level with the count so far.
    }
    FindClose(rec);
    path.resize(folderLength);
    return count;
}

}  // namespace

bool IsDirectoryEntry(const TSearchRec& rec) { return (rec.Attr & faDirectory) != 0; }

std::int32_t FindFiles(const std::u16string& Path, const std::u16string& ExtFilter,
                       TFindFileProc Proc) {
    try {
        Filter filter{LowerCase(ExtFilter), false};
        filter.passesAll = Pos(kCatchAll, filter.lowered) > 0;
        std::u16string path = Path;
        return WalkLevel(path, filter, Proc, nullptr);
    } catch (...) {
        return 0;  // out of memory copying the arguments
    }
}

}  // namespace textsearch
