// The search on several threads with its hits still in walk order. Every
// thread, the caller's among them, lists folders and decides files as they
// come (WalkTree keeps them in walk order), and the caller's thread alone
// hands the answers on, each as soon as everything before it in walk order
// is decided. Work goes by pieces: a folder to list, or a run of files of
// one folder, so that a thread takes the lock once a piece, takes the next
// piece without sleeping while there is one, and a thread that sleeps is
// woken only for a piece of its own.
//
// As many threads as the search was given run at once. It starts with the
// caller's alone, and starts a worker whenever a piece waits and no thread
// is free, up to that number. Whenever a thread's open, read or listing
// must wait for the storage, its core goes to a worker standing by, and
// when none stands by while work waits, one more is started, as many in
// all as the storage's round trip wants (StorageSpeed::InFlightWanted), up
// to kMostWorkers: the requests in flight follow the storage (a disk that
// wants many reads at once, a share whose every request is a round trip),
// not the number of cores. A read the page cache says would wait counts as
// a wait; so does every open, read and listing that cannot tell, once the
// storage is found slow by how long the opens and reads take. With the
// files in the page cache nothing waits and no worker is added. On slow
// storage the files are taken one at a time from each folder in turn.
#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "io/file_reading.h"
#include "io/open_folders.h"
#include "textsearch/system_error_text.h"
#include "match/text_match.h"
#include "search/answers.h"
#include "search/folder_handles.h"
#include "search/memory_room.h"
#include "search/parked_threads.h"
#include "search/runner.h"
#include "search/search_lock.h"
#include "search/shared_tasks.h"
#include "search/storage_speed.h"
#include "search/walk_tree.h"
#include "search/worker_pool.h"
#include "textsearch/errors.h"
#include "textsearch/host_path.h"
#include "text/decoding.h"
#include "walk/folder_lister.h"
#include "walk/listing.h"

namespace textsearch {

namespace {

std::int64_t SteadyNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Workers in all at the most, when the search is given fewer threads:
// enough requests in flight for a share with a round trip of a few
// milliseconds to deliver its speed.
constexpr std::size_t kMostWorkers = 256;

// Files read at once by the workers started for waits: each holds a piece
// of the file and its decoding, so that this bounds the search's memory,
// while the opens and lookups in flight are bounded only by the workers.
constexpr std::size_t kMostFileBuffers = 64;

// Workers in all at the least once requests wait: enough reads in flight
// for a solid-state disk to deliver its speed.
constexpr std::size_t kWorkersForADisk = 16;

// What must stay free beside a newly started worker: the buffers of a few
// matchers and the window's paths.
constexpr std::size_t kHeadroomBytes = std::size_t{32} << 20;

// The most files of a run: enough to make the lock's cost per file small,
// few enough for a folder's files to spread over the threads.
constexpr std::size_t kMostFilesPerRun = WalkTree::kMostRunFiles;

// Answers handed on at a time: room made for them beforehand, so that
// handing them on needs no memory of its own.
constexpr std::size_t kDeliveriesAtOnce = 256;

// Files a thread decides as soon as a thread woken would take a piece of
// work: a few small files' reading.
constexpr std::uint32_t kFewFiles = 4;

// How long a run of files may take before it gives the rest back: many
// times a run of small files' time, a small part of what the window of
// files holds for the other threads.
constexpr std::int64_t kSlowRunNanoseconds = 1'000'000;

// How often a thread tries for the lock before it sleeps on it.
constexpr int kSpinsForTheLock = 64;

// How long answers found may wait to be handed on while the threads are
// busy: soon enough for a window that shows them as they come.
constexpr std::int64_t kMostDeliveryDelayNanoseconds = 20'000'000;

void CpuPause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

class ParallelSearch : public SearchRunner, private SharedWork {
public:
    // `mostThreads`: the caller's and the workers, at the most.
    // `mostRunning`: of those, at once on a core.
    ParallelSearch(const SearchSettings& settings, TResultLines& hits, TSearchProblems* problems,
                   std::size_t windowBytes, std::size_t mostThreads, std::size_t mostRunning)
        : settings_(settings),
          windowBytes_(windowBytes),
          cores_(static_cast<int>(std::min({static_cast<std::size_t>(settings.threads), mostThreads, mostRunning}))),
          mostWorkers_(std::min(std::max(static_cast<std::size_t>(settings.threads), kMostWorkers), mostThreads - 1)),
          descriptors_(mostWorkers_ + 1, false),  // the workers and the caller's thread
          handles_(descriptors_),
          delivery_(hits, problems, outOfMemory_),
          parked_(mostWorkers_),
          sharedTasks_(mostWorkers_ + 1),
          pool_(mostWorkers_, kHeadroomBytes) {
        threads_.reserve(mostWorkers_ + 1);
        threads_.push_back(std::make_unique<Thread>(*this, nullptr));  // the caller's
        ready_.reserve(kDeliveriesAtOnce);
    }

    ~ParallelSearch() override {
        std::vector<ParkedThreads::Seat*> parked;
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
            while (ParkedThreads::Seat* seat = parked_.TakeOut()) parked.push_back(seat);
        }
        for (ParkedThreads::Seat* seat : parked) ParkedThreads::Wake(*seat);
        pool_.JoinAll(mutex_);
    }

    std::int32_t Run(const std::u16string& folder, const std::u16string& extensions) override {
        if (folder.empty()) return 0;
        std::u16string_view start(folder);
        if (start.back() == kPathSeparator) start.remove_suffix(1);
        auto tree = std::make_unique<WalkTree>(start, extensions, windowBytes_);
        {
            const std::lock_guard lock(mutex_);
            tree_ = std::move(tree);
            delivery_.ResetCount();
        }
        Thread& self = *threads_.front();
        std::unique_lock lock(mutex_);
        for (;;) {
            if (tree_->HeadReady()) {
                std::shared_ptr<const SharedFolder> parentHandle;
                if (WalkTree::Folder* again = tree_->TakeFolderToListAgain(parentHandle)) {
                    ++running_;
                    ListFolder(self, *again, std::move(parentHandle), lock);
                    --running_;
                } else {
                    HandOnWhatIsReady(lock);
                }
                continue;
            }
            if (tree_->Over()) break;
            if (running_ < cores_ && HasWork()) {
                ++running_;
                const bool done = DoOnePiece(self, lock);
                --running_;
                // Not even the caller's thread has memory for the next
                // folder: the search can go no further.
                if (!done) std::rethrow_exception(outOfMemory_);
                continue;
            }
            if (!self.owed.empty()) {
                LetGo(self, lock);
                TakeAgain(lock);
                continue;
            }
            // Woken when the head can move on, or when there is work for it.
            parked_.Park(self.seat, lock, false);
        }
        const auto passed = static_cast<std::int32_t>(tree_->Passed());
        tree_.reset();
        return passed - delivery_.FilesFailed();
    }

    SearchCounts Counts() const override {
        const std::lock_guard lock(mutex_);
        SearchCounts counts = counts_;
        counts.sleeps = parked_.Sleeps();
        counts.lockHeldNanoseconds = mutex_.HeldNanoseconds();
        return counts;
    }

private:
    // One thread of the search: its matcher, what its requests tell the
    // search, and its own room for a path.
    class Thread final : public DiskWaits {
    public:
        Thread(ParallelSearch& search, BufferPool* lent)
            : search_(search),
              requests_(search.speed_),
              matcher(MatcherFor(search.settings_, &search, search.descriptors_, this, lent)) {
            owed.reserve(search.mostWorkers_ + 1);
            decisions.reserve(kMostFilesPerRun);
        }

        void WaitBegins() override { search_.WaitBegins(); }
        void WaitEnds() override { search_.WaitEnds(); }
        bool StorageIsSlow() const override { return search_.speed_.Slow(); }
        void Took(std::chrono::nanoseconds elapsed, std::size_t bytes) override { requests_.Took(elapsed, bytes); }

    private:
        ParallelSearch& search_;
        StorageSpeed::Requests requests_;

    public:
        std::unique_ptr<TextMatcher> matcher;
        ParkedThreads::Seat seat;
        // Threads to wake once this one lets go of the lock: woken while it
        // holds it, they would only wait for it.
        std::vector<ParkedThreads::Seat*> owed;
        WalkTree::Leftovers leftovers;  // the tree's, destroyed once the lock is let go
        std::vector<WalkTree::Decision> decisions;  // of the run being decided
        std::u16string path;     // of the file being decided
        std::u16string scratch;      // for the filter
        std::u16string nameScratch;  // for a name the filter looks at
        WalkTree::WayBack wayBack;  // scratch for a folder opened again
    };

    bool HasWork() const {
        if (sharedTasks_.Open() != nullptr) return true;
        return tree_ != nullptr && (tree_->HasFiles() || tree_->HasFolderToTake());
    }

    // With the lock held and HasWork: does one piece of work, the lock let
    // go meanwhile; false when there was no memory to take it.
    bool DoOnePiece(Thread& self, std::unique_lock<SearchLock>& lock) {
        if (SharedTasks::Task* shared = sharedTasks_.Open()) {
            if (!self.owed.empty()) {
                LetGo(self, lock);
                TakeAgain(lock);
                return true;  // the task may be over meanwhile
            }
            sharedTasks_.Help(*shared, lock);
            return true;
        }
        // Folders are listed while few files wait; on slow storage whenever
        // they may be, so that the requests in flight spread over as many
        // folders as the window holds (a share's server may answer the
        // lookups in one folder one at a time).
        const bool filesAreFew = tree_->FilesWaiting() < static_cast<std::size_t>(cores_) * kMostFilesPerRun;
        if (tree_->HasFolderToTake() && (filesAreFew || speed_.Slow() || !tree_->HasFiles())) {
            std::shared_ptr<const SharedFolder> parentHandle;
            WalkTree::Folder* folder;
            try {
                folder = tree_->TakeFolder(parentHandle);
            } catch (const std::bad_alloc&) {
                // Left for a thread that finds the memory, the caller's at the last.
                if (!tree_->HasFiles()) return false;
                folder = nullptr;
            }
            if (folder != nullptr) {
                ListFolder(self, *folder, std::move(parentHandle), lock);
                return true;
            }
        }
        if (tree_->HasFiles()) DecideRun(self, lock);
        return true;
    }

    Thread& Caller() const { return *threads_.front(); }

    // `self` owes a wake-up to as many as `pieces` threads standing by (the
    // caller's first), and workers are started while too few stand by.
    void WakeFor(Thread& self, std::size_t pieces) {
        if (pieces > 0 && &self != &Caller() && parked_.TakeOut(Caller().seat)) {
            self.owed.push_back(&Caller().seat);
            --pieces;
        }
        for (; pieces > 0; --pieces) {
            ParkedThreads::Seat* seat = parked_.TakeOut();
            if (seat == nullptr) break;
            self.owed.push_back(seat);
        }
        for (; pieces > 0 && AddWorkerForWork(); --pieces) {
        }
    }

    // The head can move on: the caller, when it waits for that, is woken
    // once handing on is due: the window fills, nothing else is left to
    // take, or what was found has waited long enough to be shown.
    void HeadMayMove(Thread& self) {
        if (&self == &Caller() || !Caller().seat.Parked()) return;
        if (tree_->WindowHalfFull() || !HasWork() ||
            SteadyNanoseconds() - lastHandedOn_ >= kMostDeliveryDelayNanoseconds) {
            if (parked_.TakeOut(Caller().seat)) self.owed.push_back(&Caller().seat);
        }
    }

    // Lets go of the lock, then wakes whom `self` owes a wake-up.
    void LetGo(Thread& self, std::unique_lock<SearchLock>& lock) {
        if (tree_ != nullptr) tree_->TakeLeftovers(self.leftovers);
        lock.unlock();
        self.leftovers.Clear();
        for (ParkedThreads::Seat* seat : self.owed) ParkedThreads::Wake(*seat);
        self.owed.clear();
    }

    // Takes the lock again; a moment's spinning first, as the lock is held
    // only briefly and sleeping on it costs far more.
    void TakeAgain(std::unique_lock<SearchLock>& lock) {
        for (int tries = 0; tries < kSpinsForTheLock; ++tries) {
            if (lock.try_lock()) return;
            CpuPause();
        }
        lock.lock();
    }

    void ListFolder(Thread& self, WalkTree::Folder& folder, std::shared_ptr<const SharedFolder> parentHandle,
                    std::unique_lock<SearchLock>& lock) {
        FolderPlace place = tree_->PlaceOf(folder);
        place.parentHandle = parentHandle != nullptr ? parentHandle->Handle() : -1;
        const bool openedAgain = place.parent != nullptr && parentHandle == nullptr && OpenFolders::SharesFolders();
        const bool wayKnown = !openedAgain || tree_->WayBackToParentOf(folder, self.wayBack);
        LetGo(self, lock);
        FolderListing listing;
        std::shared_ptr<const SharedFolder> handle;
        try {
            if (!wayKnown) {
                listing.code = OutOfMemoryCode();
            } else if (openedAgain) {
                parentHandle = handles_.OpenAgain(self.wayBack, &self, listing.code);
                place.parentHandle = parentHandle != nullptr ? parentHandle->Handle() : -1;
            }
            if (wayKnown && (!openedAgain || parentHandle != nullptr)) {
                // A folder open for listing takes a file's turn.
                const DescriptorBudget::FileTurn turn(&descriptors_, &self, 1);
                std::optional<DiskWait> wait;
                if (speed_.Slow()) wait.emplace(&self);
                listing = lister_.List(place);
            }
            // Kept or closed by Keep, even when it fails.
            handle = handles_.Keep(std::exchange(listing.handle, -1));
        } catch (const std::bad_alloc&) {
            FolderLister::CloseFolderHandle(listing.handle);
            listing = FolderListing();
            listing.code = OutOfMemoryCode();
        }
        listing.handle = -1;
        parentHandle.reset();
        try {
            tree_->Fill(folder, std::move(listing), std::move(handle), self.scratch, self.nameScratch);
        } catch (const std::bad_alloc&) {
            FolderListing failed;
            failed.code = OutOfMemoryCode();
            tree_->Fill(folder, std::move(failed), nullptr, self.scratch, self.nameScratch);
        }
        TakeAgain(lock);
        const std::size_t pieces = tree_->Listed(folder);
        ++counts_.foldersListed;
        if (openedAgain) ++counts_.foldersOpenedAgain;
        // This thread takes one of them itself: the folder's own files,
        // while their folder's entries are fresh in its caches. When those
        // are few (down a chain of folders), it takes the next piece too
        // once done with them, rather than wake a thread that would have it
        // hardly sooner and then sleep again.
        WalkTree::FileRun own;
        if (!speed_.Slow()) own = tree_->TakeFilesOf(folder, RunLength());
        std::size_t forOthers = pieces > 0 ? pieces - 1 : 0;
        if (own.count > 0 && own.count <= kFewFiles && forOthers > 0) --forOthers;
        WakeFor(self, forOthers);
        if (tree_->HeadReady()) HeadMayMove(self);
        if (own.count > 0) DecideRun(self, own, lock);
    }

    // How many files a run takes: on slow storage one, else the files
    // waiting shared with the threads standing by, in runs as long as the
    // lock's cost allows.
    std::size_t RunLength() const {
        if (speed_.Slow()) return 1;
        const std::size_t takers = parked_.Count() + (Caller().seat.Parked() ? 2 : 1);
        return std::clamp<std::size_t>((tree_->FilesWaiting() + takers - 1) / takers, 1, kMostFilesPerRun);
    }

    void DecideRun(Thread& self, std::unique_lock<SearchLock>& lock) {
        // A folder whose handle was not kept (too few descriptors) is opened
        // again for each run, down from the nearest folder with one: on slow
        // storage a chain of round trips, made for as many files as a run
        // may hold.
        DecideRun(self, tree_->TakeFiles(RunLength(), speed_.Slow(), speed_.Slow() ? kMostFilesPerRun : 0), lock);
    }

    void DecideRun(Thread& self, const WalkTree::FileRun& taken, std::unique_lock<SearchLock>& lock) {
        WalkTree::FileRun run = taken;
        const std::uint64_t waitsBefore = counts_.storageWaits;  // read with the lock held, as below
        std::shared_ptr<const SharedFolder> handle = tree_->HandleOf(run);
        const bool openedAgain = handle == nullptr && OpenFolders::SharesFolders();
        bool wayKnown = !openedAgain || tree_->WayBackTo(run, self.wayBack);
        // More files wait: a thread standing by, or a new one, takes them.
        if (tree_->HasFiles()) WakeFor(self, 1);
        LetGo(self, lock);
        int openCode = 0;
        // Where threads take turns with descriptors on slow storage, the
        // folder is opened again for each file, and let go of once the
        // file's entry is open: its descriptor then serves another thread
        // during the file's open and reads. (Opened again as a handle that
        // cannot read, it costs nothing but lookups the share has kept.)
        const bool eachFile = openedAgain && descriptors_.TakesTurns() && speed_.Slow() && handleLinks_;
        const auto openAgain = [&] {
            try {
                if (wayKnown) handle = handles_.OpenAgain(self.wayBack, &self, openCode);
            } catch (const std::bad_alloc&) {
                wayKnown = false;
            }
            if (!wayKnown) openCode = OutOfMemoryCode();
        };
        if (openedAgain && !eachFile) openAgain();
        const std::u16string& folderPath = tree_->PathOf(run);
        // A run that turns out slow (large files) on storage that makes
        // nothing wait gives the files it has not come to back, once, for
        // other threads to take: the head of the walk, and with it the
        // window, would wait for this one thread alone. (Where requests wait,
        // their cores go to other threads already, and runs are short.)
        std::int64_t started = run.count > 1 && !openedAgain ? SteadyNanoseconds() : 0;
        bool locked = false;
        for (std::uint32_t i = 0; i < run.count; ++i) {
            if (eachFile) {
                // Let go of first: a thread never holds two folders opened again.
                handle.reset();
                openAgain();
            }
            Decide(self, run, i, folderPath, handle, openedAgain && handle == nullptr ? openCode : 0,
                   eachFile ? &handle : nullptr);
            if (started != 0 && i + 1 < run.count && SteadyNanoseconds() - started >= kSlowRunNanoseconds) {
                started = 0;
                TakeAgain(lock);
                if (counts_.storageWaits == waitsBefore && tree_->GiveBack(run, i + 1)) {
                    locked = true;
                    WakeFor(self, 1);
                    break;
                }
                LetGo(self, lock);
            }
        }
        if (!locked) {
            handle.reset();
            TakeAgain(lock);
        }
        if (openedAgain) ++counts_.foldersOpenedAgain;
        if (tree_->Decided(run, self.decisions)) HeadMayMove(self);
    }

    // Decides file `i` of `run` into `self`'s decisions, when it is not a
    // miss: its folder opened as `handle`, or could not be opened again
    // (`openCode` not 0). Never fails: what memory runs out for is decided
    // again when handed on.
    void Decide(Thread& self, const WalkTree::FileRun& run, std::uint32_t i, const std::u16string& folderPath,
                const std::shared_ptr<const SharedFolder>& handle, int openCode,
                std::shared_ptr<const SharedFolder>* letGo) {
        WalkTree::Decision decision;
        decision.file = i;
        if (openCode == OutOfMemoryCode()) {
            decision.tryAgain = true;
        } else {
            try {
                self.path.assign(folderPath);
                self.path += kPathSeparator;
                tree_->AppendNameOf(run, i, self.path);
                if (openCode != 0) {
                    decision.failure =
                        std::make_exception_ptr(EFOpenError(AbsolutePathText(self.path), SystemErrorText(openCode)));
                } else {
                    DecideFile(*self.matcher, self.path, tree_->KnownKindOf(run, i), handle, decision, letGo);
                }
                if (decision.hit || decision.failure) decision.path = self.path;
            } catch (const std::bad_alloc&) {
                decision.hit = false;
                decision.failure = nullptr;
                decision.tryAgain = true;
            }
        }
        if (decision.hit || decision.failure || decision.tryAgain) {
            self.decisions.push_back(std::move(decision));  // within the room made for a run
        }
    }

    // With the lock held: hands on every answer the head of the walk has
    // reached, the lock let go meanwhile.
    void HandOnWhatIsReady(std::unique_lock<SearchLock>& lock) {
        std::size_t files = 0;
        try {
            files = tree_->TakeDeliveries(ready_);
        } catch (const std::bad_alloc&) {
            // No memory for the path of a file to try again: what came
            // before it is handed on, and then the search can go no further.
            if (ready_.empty()) std::rethrow_exception(outOfMemory_);
            files = 0;
        }
        lastHandedOn_ = SteadyNanoseconds();
        Thread& self = *threads_.front();
        LetGo(self, lock);
        for (WalkTree::Delivery& delivery : ready_) delivery_.HandOn(delivery, *self.matcher);
        ready_.clear();
        TakeAgain(lock);
        const bool windowWasFull = tree_->WindowFull();
        tree_->HandedOn(files);
        // When the window has room again, folders that waited for it may be
        // listed. (Otherwise any folder waiting is this thread's next piece:
        // waking another for it, down a chain of folders, where the head
        // moves on at every folder listed, only has the two take turns
        // sleeping.)
        if (windowWasFull && !tree_->WindowFull() && tree_->HasFolderToTake())
            WakeFor(self, 1);
    }

    // The lock held: starts one more worker while the storage's round trip
    // wants more requests in flight; false when it wants no more or no more
    // can start.
    bool AddWorkerForWaits() {
        if (pool_.Started() >= speed_.InFlightWanted(kWorkersForADisk, mostWorkers_)) return false;
        return AddWorker();
    }

    // The lock held: starts one more worker while fewer than the search's
    // threads run, the caller's among them; false otherwise.
    bool AddWorkerForWork() {
        if (pool_.Started() + 1 >= static_cast<std::size_t>(cores_)) return false;
        return AddWorker();
    }

    // The lock held: starts one more worker; false when no more can start.
    // A worker's matcher is made here, where a failure means one worker
    // less: a worker's own thread never fails.
    bool AddWorker() {
        if (stopping_ || !pool_.MayStart()) return false;
        if (pool_.Started() == 0) OpenConvertersFirst();
        // The search's own number of threads keep buffers of their own; those
        // started for waits borrow them file by file, so that while they
        // stand by they hold none.
        BufferPool* const lent = pool_.Started() + 1 < static_cast<std::size_t>(cores_) ? nullptr : &buffers_;
        try {
            threads_.push_back(std::make_unique<Thread>(*this, lent));  // within the room reserved
        } catch (const std::bad_alloc&) {
            pool_.Refuse();
            return false;
        }
        Thread& thread = *threads_.back();
        if (!pool_.Start([this, &thread] { Work(thread); })) {
            threads_.pop_back();
            return false;
        }
        ++startingWorkers_;
        return true;
    }

    // Under a limit of address space, what decoding the code page maps is
    // mapped before any worker's stack takes its room, once for all the
    // search's threads (the system's loader keeps it): one thread's search
    // within the limit is every thread's. A failure is each file's, as
    // with one thread.
    void OpenConvertersFirst() {
        if (settings_.useUtf8 || converters_ != nullptr || !MemoryIsLimited()) return;
        try {
            auto converters = std::make_unique<Decoder>(settings_.codePage);
            converters->OpenConverter();
            converters_ = std::move(converters);
        } catch (const std::exception&) {
            // Told where a file needs them.
        }
    }

    void Work(Thread& self) {
        std::unique_lock lock(mutex_);
        --startingWorkers_;
        for (;;) {
            if (!self.owed.empty()) {
                LetGo(self, lock);
                TakeAgain(lock);
            }
            if (stopping_) return;
            if (!(running_ < cores_ && HasWork())) {
                parked_.Park(self.seat, lock);
                continue;
            }
            ++running_;
            const bool done = DoOnePiece(self, lock);
            --running_;
            if (!done) {
                // Without memory for the piece: the caller's thread takes it,
                // and this one waits to be woken for another.
                if (parked_.TakeOut(Caller().seat)) self.owed.push_back(&Caller().seat);
                LetGo(self, lock);
                TakeAgain(lock);
                if (!stopping_) parked_.Park(self.seat, lock);
            }
        }
    }

    // A thread's request waits for the storage: its core goes to a thread
    // standing by, or to a new one when none does.
    void WaitBegins() {
        ParkedThreads::Seat* wake = nullptr;
        {
            const std::lock_guard lock(mutex_);
            --running_;
            ++counts_.storageWaits;
            if (HasWork()) {
                wake = parked_.TakeOut();
                if (wake == nullptr) AddWorkerForWaits();
            }
        }
        if (wake != nullptr) ParkedThreads::Wake(*wake);
    }

    // Back from the storage, the thread runs at once: for a moment more
    // threads than cores may run, until enough of them have finished a piece.
    void WaitEnds() {
        const std::lock_guard lock(mutex_);
        ++running_;
    }

    // A thread with nothing else to do helps with a large file of another.
    void Share(const std::function<void()>& task) override {
        SharedTasks::Task shared{&task};
        std::vector<ParkedThreads::Seat*> helpers;
        {
            const std::lock_guard lock(mutex_);
            sharedTasks_.Post(shared);  // within the room reserved
            // A large file is work for every thread the search has.
            while (AddWorkerForWork()) {
            }
            while (ParkedThreads::Seat* seat = parked_.TakeOut()) helpers.push_back(seat);
        }
        for (ParkedThreads::Seat* seat : helpers) ParkedThreads::Wake(*seat);
        const auto withdraw = [this, &shared] {
            std::unique_lock lock(mutex_);
            sharedTasks_.Withdraw(shared, lock);
        };
        try {
            task();
        } catch (...) {
            withdraw();
            throw;
        }
        withdraw();
    }

    const SearchSettings settings_;
    const std::size_t windowBytes_;
    // What a file that memory ran out for is told with, made beforehand.
    const std::exception_ptr outOfMemory_ = std::make_exception_ptr(EOutOfMemory());
    const int cores_;  // threads that run at once, the caller's among them
    const std::size_t mostWorkers_;
    DescriptorBudget descriptors_;
    FolderHandles handles_;
    BufferPool buffers_{kMostFileBuffers};  // the workers' files'
    std::unique_ptr<Decoder> converters_;    // see OpenConvertersFirst
    StorageSpeed speed_;
    const bool handleLinks_ = ReadOnlyFile::OpensThroughHandleLinks();
    FolderLister lister_;
    AnswerDelivery delivery_;
    std::vector<WalkTree::Delivery> ready_;  // taken from the head, to hand on

    mutable SearchLock mutex_;
    ParkedThreads parked_;  // the workers standing by, and the caller's thread when it waits
    std::unique_ptr<WalkTree> tree_;       // of the search under way
    SharedTasks sharedTasks_;
    int startingWorkers_ = 0;  // started, not yet come for work
    int running_ = 0;          // threads holding a core: working, not waiting for the storage
    bool stopping_ = false;
    SearchCounts counts_;  // but the sleeps, which the parked threads count
    std::int64_t lastHandedOn_ = 0;            // when the caller last took answers to hand on
    std::vector<std::unique_ptr<Thread>> threads_;  // the caller's first, then one a worker
    WorkerPool pool_;  // the workers' own threads, joined before the rest goes
};

}  // namespace

std::unique_ptr<SearchRunner> MakeParallelRunner(const SearchSettings& settings, TResultLines& hits,
                                                 TSearchProblems* problems, std::size_t windowBytes) {
    // Threads that list and open at once share what the limit of open
    // descriptors leaves (DescriptorBudget): no more threads than it has
    // room for. Where that is fewer than two, the walk goes alone, with its
    // chain of folders.
    // Where they take turns with the descriptors, as many run on the cores
    // at once as never wait for a turn: a turn is then waited for only by
    // threads whose requests wait for the storage anyway.
    const std::size_t most = std::max<std::size_t>(settings.threads, kMostWorkers) + 1;
    const std::size_t fit = DescriptorBudget::ThreadsSharing(most);
    if (fit < 2) return MakeWalkAloneRunner(settings, hits, problems);
    return std::make_unique<ParallelSearch>(settings, hits, problems, windowBytes, fit,
                                            DescriptorBudget::ThreadsNeverWaiting(most));
}

}  // namespace textsearch
