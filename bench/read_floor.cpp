// The floor of a search: how fast this machine can list a tree and read
// every regular file in it whole, with nothing searched. THREADS threads
// share one pool of work: a folder taken from it is listed (its subfolders
// and files go back into the pool), a file taken from it is read to its end
// into the thread's own buffer. Links are not followed. Prints the number of
// files, of bytes read and the wall time. With --spread, folders are listed
// first, all at once, and the files are taken from the folders listed in
// turn, one folder after another, so that the requests in flight are spread
// over many folders (a share's server may answer the lookups in one folder
// one at a time).
//   read_floor [--spread] THREADS FOLDER
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Work {
    std::string path;
    bool folder;
};

class Pool {
public:
    Pool(std::string root, bool spread) : spread_(spread) { folders_.push_back(std::move(root)); }

    // Runs until no work is left anywhere.
    void Serve() {
        std::vector<char> buffer(256 * 1024);
        for (;;) {
            Work item;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [&] { return HasWork() || busy_ == 0; });
                if (!HasWork()) return;
                item = Take();
                ++busy_;
            }
            if (item.folder) {
                List(item.path);
            } else {
                Read(item.path, buffer);
            }
            std::lock_guard lock(mutex_);
            if (--busy_ == 0 && !HasWork()) ready_.notify_all();
        }
    }

    std::atomic<long> files{0};
    std::atomic<long long> bytes{0};

private:
    bool HasWork() const { return !folders_.empty() || files_ != 0; }

    // Files first, a folder when none is waiting: reads stay in flight while
    // the listing goes on, and the pool stays small. Files of the newest
    // folder first. With --spread, folders first, then files of each
    // folder in turn.
    Work Take() {
        if (files_ == 0 || (spread_ && !folders_.empty())) {
            Work folder{std::move(folders_.back()), true};
            folders_.pop_back();
            return folder;
        }
        --files_;
        if (!spread_) {
            std::vector<std::string>& newest = filesByFolder_.back();
            Work file{std::move(newest.back()), false};
            newest.pop_back();
            if (newest.empty()) filesByFolder_.pop_back();
            return file;
        }
        turn_ %= filesByFolder_.size();
        std::vector<std::string>& next = filesByFolder_[turn_];
        Work file{std::move(next.back()), false};
        next.pop_back();
        if (next.empty()) {
            filesByFolder_.erase(filesByFolder_.begin() + static_cast<std::ptrdiff_t>(turn_));
        } else {
            ++turn_;
        }
        return file;
    }

    void List(const std::string& folder) {
        DIR* listing = opendir(folder.c_str());
        if (listing == nullptr) return;
        std::vector<std::string> folders, files;
        while (const dirent* entry = readdir(listing)) {
            const std::string name = entry->d_name;
            if (name == "." || name == "..") continue;
            unsigned char type = entry->d_type;
            const std::string path = folder + "/" + name;
            if (type == DT_UNKNOWN) {
                struct stat st;
                if (lstat(path.c_str(), &st) != 0) continue;
                type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
            }
            if (type == DT_DIR) folders.push_back(path);
            if (type == DT_REG) files.push_back(path);
        }
        closedir(listing);
        std::lock_guard lock(mutex_);
        for (std::string& subfolder : folders) folders_.push_back(std::move(subfolder));
        files_ += files.size();
        if (!files.empty()) filesByFolder_.push_back(std::move(files));
        ready_.notify_all();
    }

    void Read(const std::string& path, std::vector<char>& buffer) {
        const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) return;
        long long total = 0;
        for (ssize_t got; (got = read(fd, buffer.data(), buffer.size())) > 0;) total += got;
        close(fd);
        ++files;
        bytes += total;
    }

    const bool spread_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::vector<std::string> folders_;
    std::vector<std::vector<std::string>> filesByFolder_;
    std::size_t files_ = 0;
    std::size_t turn_ = 0;
    int busy_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    const bool spread = argc > 1 && std::string(argv[1]) == "--spread";
    if (argc != 3 + spread || std::atoi(argv[1 + spread]) < 1) {
        std::fprintf(stderr, "usage: read_floor [--spread] THREADS FOLDER\n");
        return 2;
    }
    const int threads = std::atoi(argv[1 + spread]);
    const auto start = std::chrono::steady_clock::now();
    Pool pool(argv[2 + spread], spread);
    std::vector<std::thread> readers;
    for (int i = 0; i < threads; ++i) readers.emplace_back([&pool] { pool.Serve(); });
    for (std::thread& reader : readers) reader.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%ld files, %lld bytes, %.3f s\n", pool.files.load(), pool.bytes.load(), seconds);
    return 0;
}
