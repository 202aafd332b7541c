/*
 * Lists a folder through opendir and readdir behind find-first, find-next and find-close calls.
 * FindFirst opens the folder, stores its identity and the attributes to leave out in the search
 * record, and takes the first entry from FindNext. The record owns the open directory until
 * FindClose, and NoteOpenFolder is told of its descriptor meanwhile.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "host_path.h"
#include "listing.h"
#include "open_folders_posix.h"

namespace textsearch {

namespace {

constexpr std::u16string_view kEveryEntry = u"*.*";

bool IsDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

// Folder links count as folders, as the walk must enter them; a link that
// leads nowhere is a file.
std::int32_t AttributesOf(DIR* dir, const dirent* entry) {
    std::int32_t attr = 0;
    if (entry->d_name[0] == '.' && !IsDotOrDotDot(entry->d_name)) attr |= faHidden;
    unsigned char type = entry->d_type;
    struct stat st;
    // Some file systems do not report d_type, so the entry is asked, without following a link.
    if (type == DT_UNKNOWN) {
        if (fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) return attr;
        if (S_ISDIR(st.st_mode)) type = DT_DIR;
        if (S_ISLNK(st.st_mode)) type = DT_LNK;
    }
    if (type == DT_DIR) return attr | faDirectory;
    if (type == DT_LNK) {
        attr |= faSymLink;
        if (fstatat(dirfd(dir), entry->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode)) attr |= faDirectory;
    }
    return attr;
}

}  // namespace

int FindNext(TSearchRec& rec) {
    DIR* dir = static_cast<DIR*>(rec.FindHandle);
    if (dir == nullptr) return EBADF;
    for (;;) {
        // readdir returns null at the end and on failure alike; errno, cleared first, tells them
        // apart.
        errno = 0;
        const dirent* entry = readdir(dir);
        if (entry == nullptr) return errno != 0 ? errno : ENOENT;
        const std::int32_t attr = AttributesOf(dir, entry);
        if ((attr & rec.ExcludeAttr) != 0) continue;
        rec.Attr = attr;
        rec.Name.clear();
        AppendTextFromHostBytes(entry->d_name, rec.Name);
        return 0;
    }
}

int FindFirst(const std::u16string& pattern, std::int32_t attr, TSearchRec& rec) {
    FindClose(rec);
    const std::u16string_view text(pattern);
    if (!text.ends_with(kEveryEntry)) return EINVAL;
    std::u16string_view folder = text.substr(0, text.size() - kEveryEntry.size());
    if (!folder.empty() && folder.back() != kPathSeparator) return EINVAL;
    const std::string hostFolder = folder.empty() ? std::string(".") : HostBytesFromText(folder);

    DIR* dir = opendir(hostFolder.c_str());
    if (dir == nullptr) return errno;
    struct stat st;
    if (fstat(dirfd(dir), &st) != 0) {
        const int code = errno;
        closedir(dir);
        return code;
    }
    rec.Folder = FolderIdentity{true, static_cast<std::uint64_t>(st.st_dev),
                                static_cast<std::uint64_t>(st.st_ino)};
    // An attribute missing from attr becomes an excluding bit: without faHidden, FindNext skips
    // dot files.
    rec.ExcludeAttr = ~attr & (faHidden | faSysFile | faDirectory);
    rec.FindHandle = dir;
    NoteOpenFolder(folder, dirfd(dir));
    const int code = FindNext(rec);
    // After a nonzero code the record holds no open directory.
    if (code != 0) FindClose(rec);
    return code;
}

void FindClose(TSearchRec& rec) {
    if (rec.FindHandle != nullptr) {
        // Must precede closedir, after which the descriptor's number may be reused.
        ForgetOpenFolder(dirfd(static_cast<DIR*>(rec.FindHandle)));
        closedir(static_cast<DIR*>(rec.FindHandle));
        rec.FindHandle = nullptr;
    }
}

}  // namespace textsearch
