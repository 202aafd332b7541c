#include "io/folder_chain_posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <memory>
#include <new>

#include "io/descriptor_budget.h"
#include "io/file_reading.h"
#include "textsearch/host_path.h"

namespace textsearch {

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY;

// The entry name when `path` is `folder` followed by one name, else empty.
std::u16string_view EntryNameIn(std::u16string_view folder, std::u16string_view path) {
    if (!path.starts_with(folder)) return {};
    const std::u16string_view name = path.substr(folder.size());
    if (name.empty() || name.find(kPathSeparator) != std::u16string_view::npos) return {};
    // "." and ".." are not entries of the folder in the sense meant here.
    if (name == u"." || name == u"..") return {};
    return name;
}

}  // namespace

OpenFolders::OpenFolders(std::size_t heldFolders) : chain_(std::make_unique<Chain>(heldFolders)) {}
OpenFolders::~OpenFolders() = default;

void OpenFolders::AtEntry(std::u16string_view path) { chain_->AtEntry(path); }

EntryKind OpenFolders::KnownKind(std::u16string_view path) {
    const char* name;
    EntryKind kind;
    chain_->HandleFor(path, name, kind);
    return kind;
}

bool OpenFolders::SharesFolders() { return true; }

SharedFolder::~SharedFolder() {
    close(static_cast<int>(handle_));
    if (borrowed_) {
        budget_.GiveBackBorrowedFolder();
    } else {
        budget_.GiveBackSharedFolder();
    }
}

std::u16string_view OpenFolders::Chain::EntryNameOf(std::u16string_view path) const {
    // The walk built the text it announced from the newest folder's own.
    if (path.data() == atEntry_.data() && path.size() == atEntry_.size() && path.size() > text_.size())
        return path.substr(text_.size());
    return EntryNameIn(text_, path);
}

OpenFolders::Chain::Chain(std::size_t heldLevels) : heldLevels_(heldLevels > 0 ? heldLevels : 1) {}

OpenFolders::Chain::~Chain() {
    for (Level& level : levels_) Release(level);
}

int OpenFolders::Chain::OpenFolder(std::u16string_view folderText) {
    std::u16string_view folder = folderText;
    if (!folder.empty() && folder.back() == kPathSeparator) folder.remove_suffix(1);
    if (!levels_.empty() && levels_.back().fd >= 0) {
        const std::u16string_view name = EntryNameOf(folder);
        if (!name.empty())
            return OpenFolderAt(levels_.back().fd, HostBytesFromText(name).c_str());
    }
    return OpenFolderByPath(folderText);
}

int OpenFolderByPath(std::u16string_view folderText) {
    const std::string host = folderText.empty() ? std::string(".") : HostBytesFromText(folderText);
    return open(host.c_str(), kFolderFlags);
}

int OpenFolderAt(int parent, const char* hostName) { return openat(parent, hostName, kFolderFlags); }

namespace {

// A handle that cannot read: no request of its own to the file system
// beyond the lookups of its path (on a share, no opening of the folder).
constexpr int kHandleFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

// `fd` when it is the folder `identity`; otherwise closed, and -1 with errno ENOENT.
int Checked(int fd, const FolderIdentity& identity) {
    if (fd < 0) return -1;
    if (IdentityOf(fd) == identity) return fd;
    close(fd);
    errno = ENOENT;  // what was listed there is gone
    return -1;
}

}  // namespace

int OpenFolderChecked(int parent, const char* hostName, const FolderIdentity& identity) {
    return Checked(OpenFolderAt(parent, hostName), identity);
}

int OpenFolderHandleChecked(int parent, const char* hostName, const FolderIdentity& identity) {
    return Checked(openat(parent, hostName, kHandleFlags), identity);
}

int OpenFolderHandleByPathChecked(std::u16string_view folderText, const FolderIdentity& identity) {
    const std::string host = folderText.empty() ? std::string(".") : HostBytesFromText(folderText);
    return Checked(open(host.c_str(), kHandleFlags), identity);
}

FolderStanding OpenFolders::Chain::Judge(std::u16string_view folderText, int fd, const struct stat* facts) {
    std::u16string_view folder = folderText;
    if (!folder.empty() && folder.back() == kPathSeparator) folder.remove_suffix(1);
    const std::u16string_view name = levels_.empty() ? std::u16string_view() : EntryNameOf(folder);
    if (name.empty()) return trust_.JudgeStart(fd, facts, folderText);
    // What is not entered by the name the listing saw may be a link.
    const Level& parent = levels_.back();
    const bool enteredByName = parent.currentName != nullptr && !parent.currentIsLink &&
                               HostBytesFromText(name) == parent.currentName;
    const FolderStanding parentStanding{parent.ownersKept, parent.othersCanChange, parent.kernelsOwn};
    return trust_.JudgeSubfolder(fd, facts, parentStanding, parent.identity, !enteredByName);
}

std::size_t OpenFolders::Chain::Push(std::u16string_view folderText, int fd, const struct stat* facts,
                                     const FolderStanding& standing) {
    std::u16string_view folder = folderText;
    if (!folder.empty() && folder.back() == kPathSeparator) folder.remove_suffix(1);
    // Everything that can run out of memory comes first, so that a failure
    // leaves the chain as it was and `fd` with the caller.
    Level level;
    if (facts != nullptr) level.identity = IdentityOf(*facts);
    level.ownersKept = standing.ownersKept;
    level.othersCanChange = standing.othersCanChange;
    level.kernelsOwn = standing.kernelsOwn;
    const std::u16string_view name = levels_.empty() ? std::u16string_view() : EntryNameOf(folder);
    if (levels_.size() == levels_.capacity()) levels_.reserve(2 * levels_.size() + 16);
    if (name.empty()) {
        level.start = true;
        level.startText.assign(folderText);
        std::u16string text(folderText);
        level.textBefore = std::move(text_);
        text_ = std::move(text);
    } else {
        level.name.assign(name);
        if (text_.capacity() < text_.size() + name.size() + 1) text_.reserve(2 * (text_.size() + name.size() + 1));
        text_ += name;
        text_ += kPathSeparator;
    }
    level.fd = fd;
    levels_.push_back(std::move(level));
    atEntry_ = {};
    if (levels_.size() > heldLevels_) Release(levels_[levels_.size() - 1 - heldLevels_]);
    return levels_.size() - 1;
}

void OpenFolders::Chain::Pop(std::size_t level) {
    atEntry_ = {};
    while (levels_.size() > level) {
        Level& newest = levels_.back();
        Release(newest);
        if (newest.start) {
            text_ = std::move(newest.textBefore);
        } else {
            text_.resize(text_.size() - newest.name.size() - 1);
        }
        levels_.pop_back();
    }
    if (levels_.size() >= heldLevels_) TakeBack(levels_.size() - heldLevels_);
}

void OpenFolders::Chain::SetCurrentEntry(std::size_t level, const char* hostName, EntryKind kind, bool isLink) {
    if (level >= levels_.size()) return;
    levels_[level].currentName = hostName;
    levels_[level].currentKind = kind;
    levels_[level].currentIsLink = isLink;
}

int OpenFolders::Chain::HandleFor(std::u16string_view path, const char*& hostName, EntryKind& kind) {
    hostName_.clear();
    kind = EntryKind::Unknown;
    if (!levels_.empty() && levels_.back().fd >= 0) {
        const std::u16string_view name = EntryNameOf(path);
        if (!name.empty()) {
            const Level& newest = levels_.back();
            AppendHostBytesFromText(name, hostName_);
            if (newest.kernelsOwn) {
                kind = EntryKind::KernelsFile;
            } else if (!newest.othersCanChange && newest.currentName != nullptr && !newest.currentIsLink &&
                       hostName_ == newest.currentName) {
                kind = newest.currentKind;
            }
            hostName = hostName_.c_str();
            return newest.fd;
        }
    }
    AppendHostBytesFromText(path, hostName_);
    hostName = hostName_.c_str();
    return AT_FDCWD;
}

void OpenFolders::Chain::Release(Level& level) {
    if (level.fd >= 0) close(level.fd);
    level.fd = -1;
}

// The level below holds its handle; its ".." is the folder unless the walk
// came through a link or the tree changed, and then the folder is opened
// again from the nearest start above, name by name. A folder that cannot be
// taken back keeps no handle: its entries are then opened by their paths.
void OpenFolders::Chain::TakeBack(std::size_t index) {
    Level& level = levels_[index];
    if (level.fd >= 0 || !level.identity.known) return;
    const Level& below = levels_[index + 1];
    if (!below.start && below.fd >= 0) {
        level.fd = OpenFolderChecked(below.fd, "..", level.identity);
        if (level.fd >= 0) return;
    }
    std::size_t from = index;
    while (!levels_[from].start) --from;
    int fd = OpenFolderByPath(levels_[from].startText);
    if (fd >= 0 && IdentityOf(fd) != levels_[from].identity) {
        close(fd);
        fd = -1;
    }
    for (std::size_t i = from + 1; fd >= 0 && i <= index; ++i) {
        const int next = OpenFolderChecked(fd, HostBytesFromText(levels_[i].name).c_str(), levels_[i].identity);
        close(fd);
        fd = next;
    }
    level.fd = fd;
}

}  // namespace textsearch
