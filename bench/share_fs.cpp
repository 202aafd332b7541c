// A model of a shared drive: a read-only FUSE file system that mirrors a
// folder of this machine, answers every request only after a set round
// trip, and shares one link of a set bandwidth between all reads, as a
// server behind a network would. It counts the requests it has in flight.
//   share_fs SOURCE MOUNTPOINT [--round-trip-ms MS] [--mbit MBIT]
//            [--cache-s S] [--clock-behind-s B] [--fail-reads PATH[@OFFSET]]...
//            [--stats FILE] [FUSE options]
// The kernel keeps what it learns of names and attributes for S seconds
// (default 1, as a share's client would; sshfs keeps them 20). With B, the
// server's clock is B seconds behind this machine's and keeps whole seconds:
// every time it reports is so much older, its fraction dropped. Every read
// of the file PATH (as the share names it: "/folder/file") that reaches
// OFFSET bytes or beyond (default 0: every read) fails with EIO, as a disk
// or a server that went away fails it.
// It runs in the foreground, on many threads, until unmounted; then it
// writes "requests N, most in flight M, lookups L" to FILE (or stderr).
#define FUSE_USE_VERSION 31
#include <fuse.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Share {
    std::string source;
    std::chrono::nanoseconds roundTrip{0};
    double bytesPerSecond = 0;  // 0: no limit
    std::string statsFile;
    double cacheSeconds = 1.0;
    long clockBehindSeconds = -1;  // -1: in step, with fractions
    struct FailingReads {
        std::string path;
        off_t from = 0;
    };
    std::vector<FailingReads> failingReads;

    std::mutex link;
    Clock::time_point linkFreeAt{};

    std::atomic<long> requests{0};
    std::atomic<long> lookups{0};
    std::atomic<int> inFlight{0};
    std::atomic<int> mostInFlight{0};
};

Share share;

// One request, from its arrival to its answer: the round trip passes
// before the answer.
class Request {
public:
    Request() {
        ++share.requests;
        const int now = ++share.inFlight;
        int most = share.mostInFlight.load();
        while (now > most && !share.mostInFlight.compare_exchange_weak(most, now)) {
        }
        if (share.roundTrip.count() > 0) std::this_thread::sleep_for(share.roundTrip);
    }
    ~Request() { --share.inFlight; }
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;
};

// The bytes of a read cross the one link after whatever is ahead of them.
void CrossTheLink(std::size_t bytes) {
    if (share.bytesPerSecond <= 0 || bytes == 0) return;
    const auto takes = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(bytes / share.bytesPerSecond));
    Clock::time_point done;
    {
        const std::lock_guard lock(share.link);
        const Clock::time_point now = Clock::now();
        share.linkFreeAt = std::max(share.linkFreeAt, now) + takes;
        done = share.linkFreeAt;
    }
    std::this_thread::sleep_until(done);
}

std::string Source(const char* path) { return share.source + path; }

// A time as the server's clock stamps it.
void ByTheServersClock(timespec& time) {
    if (share.clockBehindSeconds < 0) return;
    time.tv_sec -= share.clockBehindSeconds;
    time.tv_nsec = 0;
}

int GetAttributes(const char* path, struct stat* st, fuse_file_info*) {
    const Request request;
    ++share.lookups;
    if (lstat(Source(path).c_str(), st) != 0) return -errno;
    ByTheServersClock(st->st_atim);
    ByTheServersClock(st->st_mtim);
    ByTheServersClock(st->st_ctim);
    return 0;
}

bool ReadFails(const char* path, size_t size, off_t offset) {
    for (const Share::FailingReads& failing : share.failingReads)
        if (failing.path == path && offset + static_cast<off_t>(size) > failing.from) return true;
    return false;
}

int ReadLink(const char* path, char* buffer, size_t size) {
    const Request request;
    const ssize_t got = readlink(Source(path).c_str(), buffer, size - 1);
    if (got < 0) return -errno;
    buffer[got] = '\0';
    return 0;
}

int OpenFolder(const char* path, fuse_file_info* file) {
    const Request request;
    DIR* folder = opendir(Source(path).c_str());
    if (folder == nullptr) return -errno;
    file->fh = reinterpret_cast<std::uintptr_t>(folder);
    return 0;
}

// The whole listing in one answer, as a server sends a folder's entries.
int ReadFolder(const char*, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info* file, fuse_readdir_flags) {
    const Request request;
    DIR* folder = reinterpret_cast<DIR*>(file->fh);
    rewinddir(folder);
    while (const dirent* entry = readdir(folder)) {
        struct stat st{};
        st.st_ino = entry->d_ino;
        st.st_mode = static_cast<mode_t>(DTTOIF(entry->d_type));
        if (fill(buffer, entry->d_name, &st, 0, static_cast<fuse_fill_dir_flags>(0)) != 0) break;
    }
    return 0;
}

int ReleaseFolder(const char*, fuse_file_info* file) {
    closedir(reinterpret_cast<DIR*>(file->fh));
    return 0;
}

int Open(const char* path, fuse_file_info* file) {
    const Request request;
    if ((file->flags & O_ACCMODE) != O_RDONLY) return -EROFS;
    const int fd = open(Source(path).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -errno;
    file->fh = static_cast<std::uint64_t>(fd);
    return 0;
}

int Read(const char* path, char* buffer, size_t size, off_t offset, fuse_file_info* file) {
    const Request request;
    if (ReadFails(path, size, offset)) return -EIO;
    const ssize_t got = pread(static_cast<int>(file->fh), buffer, size, offset);
    if (got < 0) return -errno;
    CrossTheLink(static_cast<std::size_t>(got));
    return static_cast<int>(got);
}

int Release(const char*, fuse_file_info* file) {
    close(static_cast<int>(file->fh));
    return 0;
}

int FileSystemFacts(const char*, struct statvfs* facts) {
    const Request request;
    return statvfs(share.source.c_str(), facts) == 0 ? 0 : -errno;
}

void* Init(fuse_conn_info*, fuse_config* config) {
    config->entry_timeout = share.cacheSeconds;
    config->attr_timeout = share.cacheSeconds;
    config->negative_timeout = 0;
    config->use_ino = 1;
    return nullptr;
}

void Destroy(void*) {
    std::FILE* out = share.statsFile.empty() ? stderr : std::fopen(share.statsFile.c_str(), "w");
    if (out == nullptr) return;
    std::fprintf(out, "requests %ld, most in flight %d, lookups %ld\n", share.requests.load(),
                 share.mostInFlight.load(), share.lookups.load());
    if (out != stderr) std::fclose(out);
}

[[noreturn]] void Usage() {
    std::fprintf(stderr,
                 "usage: share_fs SOURCE MOUNTPOINT [--round-trip-ms MS] [--mbit MBIT] [--cache-s S]"
                 " [--clock-behind-s B] [--fail-reads PATH[@OFFSET]]... [--stats FILE] [FUSE options]\n");
    std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) Usage();
    char resolved[PATH_MAX];
    if (realpath(argv[1], resolved) == nullptr) Usage();
    share.source = resolved;
    std::vector<char*> fuseArguments{argv[0], argv[2]};
    for (int i = 3; i < argc; ++i) {
        const std::string option = argv[i];
        if (i + 1 < argc && option == "--round-trip-ms") {
            share.roundTrip = std::chrono::nanoseconds(static_cast<long long>(std::atof(argv[++i]) * 1e6));
        } else if (i + 1 < argc && option == "--mbit") {
            share.bytesPerSecond = std::atof(argv[++i]) * 1e6 / 8;
        } else if (i + 1 < argc && option == "--cache-s") {
            share.cacheSeconds = std::atof(argv[++i]);
        } else if (i + 1 < argc && option == "--clock-behind-s") {
            share.clockBehindSeconds = std::atol(argv[++i]);
        } else if (i + 1 < argc && option == "--fail-reads") {
            const std::string failing = argv[++i];
            const std::size_t at = failing.rfind('@');
            share.failingReads.push_back(at == std::string::npos
                                             ? Share::FailingReads{failing, 0}
                                             : Share::FailingReads{failing.substr(0, at),
                                                                   static_cast<off_t>(std::atoll(failing.c_str() + at + 1))});
        } else if (i + 1 < argc && option == "--stats") {
            share.statsFile = argv[++i];
        } else {
            fuseArguments.push_back(argv[i]);
        }
    }
    static char foreground[] = "-f";
    static char options[] = "-o";
    static char values[] = "ro,default_permissions,max_threads=256,max_idle_threads=256";
    fuseArguments.insert(fuseArguments.end(), {foreground, options, values});
    fuse_operations operations{};
    operations.getattr = GetAttributes;
    operations.readlink = ReadLink;
    operations.opendir = OpenFolder;
    operations.readdir = ReadFolder;
    operations.releasedir = ReleaseFolder;
    operations.open = Open;
    operations.read = Read;
    operations.release = Release;
    operations.statfs = FileSystemFacts;
    operations.init = Init;
    operations.destroy = Destroy;
    return fuse_main(static_cast<int>(fuseArguments.size()), fuseArguments.data(), &operations, nullptr);
}
