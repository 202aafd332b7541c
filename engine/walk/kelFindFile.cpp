#include "walk/kelFindFile.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <new>
#include <unordered_set>

#include "io/open_folders.h"
#include "walk/extension_filter.h"
#include "textsearch/host_path.h"
#include "textsearch/runtime.h"

namespace textsearch {

namespace {

constexpr std::u16string_view kListingSuffix = u"*.*";

bool IsDotOrDotDot(const std::u16string& name) { return name == u"." || name == u".."; }

// One level: one folder, from its first fkFolder call to the close of its
// listing.
struct Level {
    std::size_t folderLength = 0;  // of the folder text at the front of the path
    std::int32_t count = 0;
    bool stop = false;
    int code = 0;          // of the last listing step; the entries run while it is 0
    bool skipped = false;  // ended early: a failure, or a link back into a folder being walked
    bool inWalkedSet = false;  // its folder's identity is among those being walked
    TSearchRec rec;
};

struct IdentityHash {
    std::size_t operator()(const FolderIdentity& folder) const noexcept {
        const std::hash<std::uint64_t> hash;
        return hash(folder.inode) ^ (hash(folder.device) * 0x9E3779B97F4A7C15ull) ^ (hash(folder.inodeHigh) << 1);
    }
};

// The walk without recursion, so that the depth of a tree is bounded by
// memory, not by the stack. `path` is the walk's one path buffer: each level
// keeps its folder text at its front, and every path handed on is built
// after it.
class Walk {
public:
    Walk(const ExtensionFilter& filter, TWalkVisitor& visitor, OpenFolders& folders)
        : filter_(filter), visitor_(visitor), folders_(folders) {}

    std::int32_t Run(std::u16string& path) {
        if (!Enter(path)) return 0;
        for (;;) {
            Level& level = levels_.back();
            if (level.code == 0 && !level.stop && !level.skipped) {
                if (!HandleEntry(level, path)) Advance(level);
                continue;
            }
            const std::int32_t count = Leave(path);
            if (levels_.empty()) return count;
            Level& parent = levels_.back();
            parent.count += count;
            try {
                path.resize(parent.folderLength);
                visitor_.Visit(path, fkFolder, parent.stop);
            } catch (...) {
                // A failing visitor changes nothing here: the count is in.
            }
            Advance(parent);
        }
    }

private:
    // Starts a level for the folder `path` holds; false for an empty path.
    bool Enter(std::u16string& path) {
        if (path.empty()) return false;
        if (path.back() == kPathSeparator) path.pop_back();
        levels_.emplace_back();
        Level& level = levels_.back();
        level.folderLength = path.size();
        try {
            visitor_.Visit(path, fkFolder, level.stop);
            path += kPathSeparator;
            path += kListingSuffix;
            level.rec.Folders = &folders_;
            level.code = ListOrTell(path, level.rec);
            path.resize(level.folderLength);
            if (level.code == 0 && level.rec.Folder.known) {
                // A folder is walked once on any one chain: a second time is a
                // link back into a folder being walked.
                try {
                    if (beingWalked_.insert(level.rec.Folder).second) {
                        level.inWalkedSet = true;
                    } else {
                        level.skipped = true;
                    }
                } catch (const std::bad_alloc&) {
                    level.code = OutOfMemoryCode();  // told as a folder that could not be listed
                }
            }
        } catch (...) {
            // The level ends at once, with nothing listed.
            level.skipped = true;
        }
        return true;
    }

    // Handles the current entry under a guard that absorbs every failure.
    // True when it started a subfolder's level, which runs next.
    bool HandleEntry(Level& level, std::u16string& path) {
        try {
            path.resize(level.folderLength);
            const TSearchRec& rec = level.rec;
            if (IsDirectoryEntry(rec)) {
                if (IsDotOrDotDot(rec.Name)) return false;
                path += kPathSeparator;
                path += rec.Name;
                folders_.AtEntry(path);
                return Enter(path);
            }
            path += kPathSeparator;
            path += rec.Name;
            folders_.AtEntry(path);
            visitor_.Visit(path, fkFile, level.stop);
            if (filter_.Passes(rec.Name, extension_)) {
                visitor_.Visit(path, fkMatch, level.stop);
                ++level.count;
            }
        } catch (...) {
            // A failing entry is skipped; the walk goes on with the next.
        }
        return false;
    }

    static void Advance(Level& level) {
        if (level.skipped) return;
        try {
            level.code = FindNext(level.rec);
        } catch (const std::bad_alloc&) {
            level.code = OutOfMemoryCode();  // the rest of the folder is lost, and told
        } catch (...) {
            // A failure outside an entry ends the level with the count so far.
            level.skipped = true;
        }
    }

    // A listing that memory ran out for is a folder that could not be
    // listed, which the visitor is told of, not one that was empty.
    static int ListOrTell(const std::u16string& pattern, TSearchRec& rec) {
        try {
            return FindFirst(pattern, faAnyFile, rec);
        } catch (const std::bad_alloc&) {
            return OutOfMemoryCode();
        }
    }

    // Ends the newest level; returns its count.
    std::int32_t Leave(std::u16string& path) {
        Level& level = levels_.back();
        FindClose(level.rec);
        path.resize(level.folderLength);
        if (level.code != 0 && !IsEndOfListing(level.code)) {
            try {
                visitor_.ListingFailed(path, level.code);
            } catch (...) {
                // Told or not, the walk goes on.
            }
        }
        const std::int32_t count = level.count;
        if (level.inWalkedSet) beingWalked_.erase(level.rec.Folder);
        levels_.pop_back();
        return count;
    }

    const ExtensionFilter& filter_;
    TWalkVisitor& visitor_;
    OpenFolders& folders_;
    std::deque<Level> levels_;
    std::unordered_set<FolderIdentity, IdentityHash> beingWalked_;  // of the levels that list their folder
    std::u16string extension_;
};

}  // namespace

bool IsDirectoryEntry(const TSearchRec& rec) { return (rec.Attr & faDirectory) != 0; }

std::int32_t FindFiles(const std::u16string& Path, const std::u16string& ExtFilter, TWalkVisitor& Visitor,
                       OpenFolders& Folders) {
    try {
        const ExtensionFilter filter(ExtFilter);
        std::u16string path = Path;
        return Walk(filter, Visitor, Folders).Run(path);
    } catch (...) {
        return 0;  // out of memory before the walk began
    }
}

namespace {

// A plain procedure, or none, as a visitor.
class ProcedureVisitor : public TWalkVisitor {
public:
    explicit ProcedureVisitor(TFindFileProc proc) : proc_(proc) {}
    void Visit(const std::u16string& path, std::int32_t kind, bool& stop) override {
        if (proc_ != nullptr) proc_(path, kind, stop);
    }

private:
    TFindFileProc proc_;
};

}  // namespace

std::int32_t FindFiles(const std::u16string& Path, const std::u16string& ExtFilter, TFindFileProc Proc) {
    try {
        ProcedureVisitor visitor(Proc);
        OpenFolders folders;
        return FindFiles(Path, ExtFilter, visitor, folders);
    } catch (...) {
        return 0;  // out of memory before the walk began
    }
}

}  // namespace textsearch
