// The part of a search that only one thread at a time can do: how long the
// threads' shared state (the walk's tree, the threads standing by) was held
// against the processor time of the whole search, which bounds how much
// faster more cores can make it (Amdahl). Searches FOLDER for a word no file
// holds with each count of THREADS, REPEAT times in turn, and prints the
// medians of the wall time, the processor time (user and system, every
// thread's) and the lock's time, with the times a thread slept and the
// requests taken as waits for the storage. Built with the lock timed (the bench
// preset); any other build has nothing to tell.
//   serial_part FOLDER [REPEAT [THREADS...]]
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "textsearch/host_path.h"
#include "textsearch/search.h"

namespace {

double Seconds(const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; }

double ProcessorSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

struct Figures {
    double wall = 0;
    double processor = 0;
    double lock = 0;
    double sleeps = 0;
    double storageWaits = 0;
};

Figures SearchOnce(const std::u16string& folder, int threads) {
    textsearch::SearchSettings settings;
    settings.searchText = u"zq7xjv_absent";
    settings.threads = threads;
    textsearch::TLineList hits;
    const double processorBefore = ProcessorSeconds();
    const auto start = std::chrono::steady_clock::now();
    Figures figures;
    {
        textsearch::Search search(settings, hits);
        search.Run(folder, u"*.*");
        const textsearch::SearchCounts counts = search.Counts();
        figures.lock = static_cast<double>(counts.lockHeldNanoseconds) / 1e9;
        figures.sleeps = static_cast<double>(counts.sleeps);
        figures.storageWaits = static_cast<double>(counts.storageWaits);
    }
    figures.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    figures.processor = ProcessorSeconds() - processorBefore;
    return figures;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: serial_part FOLDER [REPEAT [THREADS...]]\n");
        return 2;
    }
    const std::u16string folder = textsearch::TextFromHostBytes(argv[1]);
    const int repeat = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    std::vector<int> counts;
    for (int i = 3; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
    if (counts.empty())
        for (int threads = 2; threads <= static_cast<int>(std::thread::hardware_concurrency()); threads *= 2)
            counts.push_back(threads);
    SearchOnce(folder, counts.back());  // the tree in the page cache
    std::vector<std::vector<Figures>> runs(counts.size());
    for (int round = 0; round < repeat; ++round)
        for (std::size_t i = 0; i < counts.size(); ++i) runs[i].push_back(SearchOnce(folder, counts[i]));
    std::printf("| threads | wall | processor | lock held | lock's share of the processor time | sleeps | storage waits |\n"
                "|---|---|---|---|---|---|---|\n");
    for (std::size_t i = 0; i < counts.size(); ++i) {
        std::vector<double> wall, processor, lock, share, sleeps, waits;
        for (const Figures& run : runs[i]) {
            wall.push_back(run.wall);
            processor.push_back(run.processor);
            lock.push_back(run.lock);
            share.push_back(run.processor > 0 ? run.lock / run.processor : 0);
            sleeps.push_back(run.sleeps);
            waits.push_back(run.storageWaits);
        }
        std::printf("| %d | %.3f s | %.3f s | %.4f s | %.2f%% | %.0f | %.0f |\n", counts[i], Median(wall),
                    Median(processor), Median(lock), 100 * Median(share), Median(sleeps), Median(waits));
    }
    return 0;
}
