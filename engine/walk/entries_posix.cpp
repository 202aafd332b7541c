/*
 * Reads a folder's entries with getdents64 from an open descriptor and works out the kind of each.
 * One template loop does the reading, marking and leaving out, and the two public readers differ
 * in what their callback stores. Names go into one string, and entries hold offsets into it, since
 * pointers would break when it grows. Reading moves the descriptor's position, so a second call on
 * it goes on from there.
 */
#include "walk/entries_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "io/file_system_facts_posix.h"
#include "walk/listing.h"

namespace textsearch {

// Ties the literal 0x10 in the header to the constant.
static_assert(KindAttributes(EntryKind::Folder) == faDirectory);

namespace {

// A link's kind is what it leads to, unless `followsLinks` is false: then
// it is only marked.
EntryKind KindOf(int folder, const dirent64* entry, std::int32_t& attr, bool followsLinks) {
    struct stat st;
    unsigned char type = entry->d_type;
    if (type == DT_UNKNOWN) {
        // Some file systems give no type. The link itself is asked about, so that it still gets
        // its mark below; an entry gone by now is Unknown.
        if (fstatat(folder, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) return EntryKind::Unknown;
        // DT_FIFO stands for whatever is left, which the switch makes Special.
        type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : S_ISREG(st.st_mode) ? DT_REG : DT_FIFO;
    }
    switch (type) {
        case DT_DIR: return EntryKind::Folder;
        case DT_REG: return EntryKind::RegularFile;
        case DT_LNK:
            attr |= faSymLink;
            return followsLinks ? LinkedKind(folder, entry->d_name) : EntryKind::Unknown;
        default: return EntryKind::Special;
    }
}

}  // namespace

EntryKind LinkedKind(int folder, const char* name) {
    struct stat st;
    // Flags of 0 follow the link, unlike the call in KindOf.
    if (fstatat(folder, name, &st, 0) != 0) return EntryKind::Unknown;
    return S_ISDIR(st.st_mode) ? EntryKind::Folder : S_ISREG(st.st_mode) ? EntryKind::RegularFile : EntryKind::Special;
}

namespace {

// Calls `add(name, attr, kind)` for every entry of the folder open as `fd`;
// as ReadHostEntries.
template <class Add>
int ReadEach(int fd, bool kernelsOwn, Add add) {
    alignas(dirent64) char block[16384];
    for (;;) {
        const ssize_t got = getdents64(fd, block, sizeof block);
        if (got < 0 && errno == EINTR) continue;
        // Zero means the end; error codes are positive, so they cannot be mistaken for
        // kEndOfEntries.
        if (got <= 0) return got < 0 ? errno : kEndOfEntries;
        for (ssize_t at = 0; at < got;) {
            const auto* entry = reinterpret_cast<const dirent64*>(block + at);
            // Records differ in length. The step is taken before the `continue` below, so that an
            // entry left out is still passed.
            at += entry->d_reclen;
            std::int32_t attr = 0;
            if (entry->d_name[0] == '.' && !IsDotOrDotDot(entry->d_name)) attr |= faHidden;
            const EntryKind kind =
                IsDotOrDotDot(entry->d_name) ? EntryKind::Folder : KindOf(fd, entry, attr, !kernelsOwn);
            // Links were not followed in this case, so one is dropped without a look at its
            // target.
            if (kernelsOwn && ((attr & faSymLink) != 0 || NeverOpenedOnTheKernelsOwn(entry->d_name))) continue;
            add(entry->d_name, attr, kind);
        }
    }
}

}  // namespace

int ReadHostEntries(int fd, std::string& names, std::vector<HostEntry>& entries, bool kernelsOwn) {
    return ReadEach(fd, kernelsOwn, [&](const char* name, std::int32_t attr, EntryKind kind) {
        // The offset is taken before the name is appended: after "ab" and its NUL the next name is
        // at 3.
        entries.push_back(HostEntry{names.size(), attr | KindAttributes(kind), kind});
        names.append(name);
        names.push_back('\0');
    });
}

int ReadListedEntries(int fd, std::string& names, std::vector<ListedEntry>& entries, bool kernelsOwn) {
    return ReadEach(fd, kernelsOwn, [&](const char* name, std::int32_t attr, EntryKind kind) {
        if (IsDotOrDotDot(name)) return;
        const std::size_t at = names.size();
        names.append(name);
        // The size is taken before the NUL goes in, so it counts the name alone.
        entries.push_back(ListedEntry{static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(names.size() - at),
                                      kind, (attr & faSymLink) != 0});
        names.push_back('\0');
    });
}

}  // namespace textsearch
