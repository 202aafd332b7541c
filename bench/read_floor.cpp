// The floor of a search: how fast this machine can list a tree and read
// every regular file in it whole, with nothing searched. THREADS threads
// share one pool of work: a folder taken from it is listed (its subfolders
// and files go back into the pool), a file taken from it is read to its end
// into the thread's own buffer. Links are not followed. Prints the number of
// files, of bytes read and the wall time.
//   read_floor THREADS FOLDER
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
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
    explicit Pool(std::string root) { work_.push_back(Work{std::move(root), true}); }

    // Runs until no work is left anywhere.
    void Serve() {
        std::vector<char> buffer(256 * 1024);
        for (;;) {
            Work item;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [&] { return !work_.empty() || busy_ == 0; });
                if (work_.empty()) return;
                // Files first, newest folder last: reads stay in flight
                // while the listing goes on, and the pool stays small.
                item = std::move(work_.back());
                work_.pop_back();
                ++busy_;
            }
            if (item.folder) {
                List(item.path);
            } else {
                Read(item.path, buffer);
            }
            std::lock_guard lock(mutex_);
            if (--busy_ == 0 && work_.empty()) ready_.notify_all();
        }
    }

    std::atomic<long> files{0};
    std::atomic<long long> bytes{0};

private:
    void List(const std::string& folder) {
        DIR* listing = opendir(folder.c_str());
        if (listing == nullptr) return;
        std::vector<Work> found;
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
            if (type == DT_DIR || type == DT_REG) found.push_back(Work{path, type == DT_DIR});
        }
        closedir(listing);
        std::lock_guard lock(mutex_);
        for (Work& item : found) work_.push_back(std::move(item));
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

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Work> work_;
    int busy_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || std::atoi(argv[1]) < 1) {
        std::fprintf(stderr, "usage: read_floor THREADS FOLDER\n");
        return 2;
    }
    const int threads = std::atoi(argv[1]);
    const auto start = std::chrono::steady_clock::now();
    Pool pool(argv[2]);
    std::vector<std::thread> readers;
    for (int i = 0; i < threads; ++i) readers.emplace_back([&pool] { pool.Serve(); });
    for (std::thread& reader : readers) reader.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%ld files, %lld bytes, %.3f s\n", pool.files.load(), pool.bytes.load(), seconds);
    return 0;
}
