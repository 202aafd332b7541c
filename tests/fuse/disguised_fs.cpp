// A read-only FUSE file system that is not to be taken on its word: its top
// folder says it is root's and writable by nobody else, and its listing
// calls "disguised.txt" a regular file, which looked up is a named pipe.
// "plain.txt" is a regular file holding "needle"; "short.txt" says it holds
// 100 bytes, and its reads (bypassing the page cache) end after the first
// ten, "needle 123", while it still says 100.
//   disguised_fs MOUNTPOINT [FUSE options]    (runs until unmounted)
#define FUSE_USE_VERSION 31
#include <fuse.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr char kPlainText[] = "needle";
constexpr char kShortText[] = "needle 123";
constexpr off_t kShortSays = 100;

int GetAttributes(const char* path, struct stat* st, fuse_file_info*) {
    std::memset(st, 0, sizeof *st);
    if (std::strcmp(path, "/") == 0) {
        st->st_mode = S_IFDIR | 0755;
        st->st_nlink = 2;
    } else if (std::strcmp(path, "/disguised.txt") == 0) {
        st->st_mode = S_IFIFO | 0666;
        st->st_nlink = 1;
    } else if (std::strcmp(path, "/plain.txt") == 0) {
        st->st_mode = S_IFREG | 0644;
        st->st_nlink = 1;
        st->st_size = sizeof kPlainText - 1;
    } else if (std::strcmp(path, "/short.txt") == 0) {
        st->st_mode = S_IFREG | 0644;
        st->st_nlink = 1;
        st->st_size = kShortSays;
    } else {
        return -ENOENT;
    }
    return 0;  // owned by uid and gid 0
}

int ReadFolder(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*, fuse_readdir_flags) {
    if (std::strcmp(path, "/") != 0) return -ENOENT;
    struct stat regular{};
    regular.st_mode = S_IFREG | 0644;
    struct stat folder{};
    folder.st_mode = S_IFDIR | 0755;
    fill(buffer, ".", &folder, 0, static_cast<fuse_fill_dir_flags>(0));
    fill(buffer, "..", &folder, 0, static_cast<fuse_fill_dir_flags>(0));
    fill(buffer, "disguised.txt", &regular, 0, static_cast<fuse_fill_dir_flags>(0));
    fill(buffer, "plain.txt", &regular, 0, static_cast<fuse_fill_dir_flags>(0));
    fill(buffer, "short.txt", &regular, 0, static_cast<fuse_fill_dir_flags>(0));
    return 0;
}

const char* TextOf(const char* path) {
    if (std::strcmp(path, "/plain.txt") == 0) return kPlainText;
    if (std::strcmp(path, "/short.txt") == 0) return kShortText;
    return nullptr;
}

int Open(const char* path, fuse_file_info* file) {
    if (TextOf(path) == nullptr) return -ENOENT;
    if ((file->flags & O_ACCMODE) != O_RDONLY) return -EROFS;
    // Past the page cache, whose reads would make the kernel believe the end.
    if (std::strcmp(path, "/short.txt") == 0) file->direct_io = 1;
    return 0;
}

int Read(const char* path, char* buffer, size_t size, off_t offset, fuse_file_info*) {
    const char* text = TextOf(path);
    if (text == nullptr) return -ENOENT;
    const auto length = static_cast<off_t>(std::strlen(text));
    if (offset >= length) return 0;
    const auto count = static_cast<size_t>(length - offset) < size ? static_cast<size_t>(length - offset) : size;
    std::memcpy(buffer, text + offset, count);
    return static_cast<int>(count);
}

}  // namespace

int main(int argc, char** argv) {
    fuse_operations operations{};
    operations.getattr = GetAttributes;
    operations.readdir = ReadFolder;
    operations.open = Open;
    operations.read = Read;
    return fuse_main(argc, argv, &operations, nullptr);
}
