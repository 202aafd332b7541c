// The search on several threads with its hits still in walk order. The walk
// runs on the caller's thread and numbers each file that passes the filter;
// workers, each with a matcher of its own, take the numbered files in turn;
// the caller's thread hands the answers to the sink and to the problems in
// walk order, each as soon as every earlier one is decided. At most
// kWindow files are undecided at once, so the memory stays bounded: the
// walk waits for room.
//
// As many workers as the search was given threads search at once. It starts
// with none, and starts one whenever a file is issued while an earlier one
// waits and no worker is free, up to that number; once the walk is over its
// own thread decides what is left. A search of one file starts no thread,
// and one whose workers cannot start is decided by the walk's.
// Whenever a worker's open or read must wait for the
// storage, its core goes to a worker standing by, and when none stands by
// while work waits, one more is started, as many in all as the storage's
// round trip wants (StorageSpeed::InFlightWanted), up to kMostWorkers: the
// requests in flight follow the storage (a disk that wants many reads at
// once, a share whose every request is a round trip), not the number of
// cores. A read the page cache says would wait counts as a wait; so does
// every open and every read that cannot tell, once the storage is found
// slow by how long they take (StorageSpeed). With the files in the page
// cache nothing waits and no worker is added.
//
// Workers also read ahead the listings of the folders the walk will enter
// next (ListingsAhead), before any file: the walk waits for them, and
// everything else waits for the walk. Whether a listing waits for the disk
// cannot be told beforehand, and on a cold disk nearly every one does, so a
// listing takes no core: any worker that stands by reads one.
#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "io/open_folders.h"
#include "textsearch/system_error_text.h"
#include "match/text_match.h"
#include "search/folder_turns.h"
#include "search/memory_room.h"
#include "search/runner.h"
#include "search/storage_speed.h"
#include "textsearch/errors.h"
#include "textsearch/host_path.h"
#include "walk/kelFindFile.h"
#include "walk/listings_ahead.h"

namespace textsearch {

namespace {

constexpr std::uint64_t kWindow = 4096;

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

// One numbered item of the walk: a file to decide, or a folder that could
// not be listed, which is decided at once.
struct Item {
    std::u16string path;
    EntryKind kind = EntryKind::Unknown;
    std::shared_ptr<const SharedFolder> folder;  // to open it relative to, until it is decided
    bool folderFailure = false;
    std::u16string reason;  // of a folder failure
    bool done = false;
    bool hit = false;
    std::exception_ptr failure;
    bool outOfMemory = false;  // in a worker's hands, which the walk's may still decide it in
};

// A large file's shared task, and the workers in it.
struct SharedTask {
    const std::function<void()>* task;
    int inside = 0;     // workers running it
    bool open = true;   // false once a run of it found nothing left
};

class OrderedSearch : public SearchRunner, private TWalkVisitor, private SharedWork {
public:
    OrderedSearch(const SearchSettings& settings, TResultLines& hits, TSearchProblems* problems)
        : settings_(settings),
          cores_(settings.threads),
          mostWorkers_(std::max(static_cast<std::size_t>(settings.threads), kMostWorkers)),
          descriptors_(mostWorkers_ + 1),  // the workers and the walk
          walkMatcher_(MatcherFor(settings, this, descriptors_)),
          folders_(descriptors_.FolderHandles()),
          ahead_([this](std::size_t listings) { ListingsArrived(listings); }),
          hits_(hits),
          problems_(problems) {
        workers_.reserve(mostWorkers_);
        matchers_.reserve(mostWorkers_);
        waits_.reserve(mostWorkers_);
        sharedTasks_.reserve(mostWorkers_ + 1);  // one a worker, and the walk's
        // The window fills as files are issued: a small search touches
        // only the room it uses.
        items_.reserve(kWindow);
        ready_.reserve(kWindow);  // so that handing on takes no memory
    }

    ~OrderedSearch() override {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        work_.notify_all();
        // A worker may still start another until it sees the end; the room
        // reserved keeps every thread where it is.
        for (std::size_t i = 0;; ++i) {
            std::thread* worker;
            {
                const std::lock_guard lock(mutex_);
                if (i >= workers_.size()) break;
                worker = &workers_[i];
            }
            worker->join();
        }
    }

    std::int32_t Run(const std::u16string& folder, const std::u16string& extensions) override {
        failed_ = 0;
        const std::int32_t passed = FindFiles(folder, extensions, *this, folders_, &ahead_);
        lastShared_.reset();
        DecideWhatIsLeft();
        while (Deliver(true)) {
        }
        return passed - failed_;
    }

private:
    // The lock held: starts one more worker while the storage's round trip
    // wants more requests in flight; false when it wants no more or no more
    // can start.
    bool AddWorkerForWaits() {
        if (workers_.size() >= speed_.InFlightWanted(kWorkersForADisk, mostWorkers_)) return false;
        return AddWorker();
    }

    // The lock held: starts one more worker when none is free and fewer than
    // the search's threads have started.
    void AddWorkerForWork() {
        if (idleWorkers_ + startingWorkers_ == 0 && workers_.size() < static_cast<std::size_t>(cores_)) AddWorker();
    }

    // The lock held: starts one more worker; false when no more can start.
    // A worker's matcher is made here, where a failure means one worker
    // less: a worker's own thread never fails.
    bool AddWorker() {
        if (workers_.size() >= mostWorkers_ || workersRefused_ || stopping_) return false;
        // Under a limit of address space, each thread's stack takes its
        // share: a worker starts only while room for the search's own
        // buffers stays beside it.
        if (!MemoryRoomLeft(kHeadroomBytes)) {
            workersRefused_ = true;
            return false;
        }
        try {
            // The search's own number of workers keep buffers of their own;
            // those started for waits borrow them file by file, so that
            // while they stand by they hold none.
            BufferPool* const lent = workers_.size() < static_cast<std::size_t>(cores_) ? nullptr : &buffers_;
            waits_.push_back(std::make_unique<WorkerWaits>(*this));  // within the room reserved
            matchers_.push_back(MatcherFor(settings_, this, descriptors_, waits_.back().get(), lent));
            TextMatcher& matcher = *matchers_.back();
            workers_.emplace_back([this, &matcher] { Work(matcher); });
            ++startingWorkers_;
            return true;
        } catch (const std::system_error&) {
            // The system starts no more threads: the search goes on with those it has.
        } catch (const std::bad_alloc&) {
            // Nor has it room for more.
        }
        if (matchers_.size() > workers_.size()) matchers_.pop_back();
        if (waits_.size() > workers_.size()) waits_.pop_back();
        workersRefused_ = true;
        return false;
    }

    void Visit(const std::u16string& path, std::int32_t kind, bool& /*stop*/) override {
        if (kind != fkMatch) return;
        WaitForRoom();
        try {
            IssueFile(path);
        } catch (const std::bad_alloc&) {
            // The files in hand give their memory back first; a file that
            // still finds none is named as lost, never silently dropped.
            while (Deliver(true)) {
            }
            try {
                IssueFile(path);
            } catch (const std::bad_alloc&) {
                try {
                    TellFileFailure(problems_, path, std::make_exception_ptr(EOutOfMemory()));
                } catch (...) {
                }
                throw;  // the walk does not count it
            }
        }
        Deliver(false);
    }

    void IssueFile(const std::u16string& path) {
        Item item;
        item.path = path;
        item.kind = folders_.KnownKind(path);
        const std::size_t separator = path.rfind(kPathSeparator);
        const std::u16string_view folder(path.data(), separator == std::u16string::npos ? 0 : separator + 1);
        const bool sameFolder = folder == lastFolder_;
        if (!sameFolder) {
            lastFolder_.assign(folder);
            lastShared_.reset();
            sharedAsked_ = false;
        }
        // The workers open the folder's files through one handle of it.
        if (!sharedAsked_) {
            lastShared_ = ShareFolderOf(path);
            sharedAsked_ = true;
        }
        // Where the host opens everything by its path, a path past its limit
        // opens only relative to the folder the walk holds. Where folders
        // are shared, a file without its folder's handle is not opened by
        // its path while the walk goes on either: a folder on the way may
        // have been swapped for a link to anywhere since it was listed. The
        // walk decides such a file itself, through the folder it holds.
        const bool byWalk =
            OpenFolders::SharesFolders() ? lastShared_ == nullptr : !OpenFolders::OpensByPath(path);
        if (byWalk) {
            Decide(*walkMatcher_, item, &folders_);
            item.outOfMemory = false;  // already the walk's own try
        } else {
            item.folder = lastShared_;
        }
        // A worker is woken only when one waits: the others find the item
        // when they come back for more.
        if (Issue(std::move(item), !byWalk, sameFolder) && !byWalk) work_.notify_one();
    }

    // A handle of the folder of `path`, the walk's newest, for the workers.
    // While every handle the budget allows is held by files not yet
    // decided, the walk hands on answers (and with no worker decides files
    // itself) until one is given back. Null where the budget allows none,
    // or where the system gives no descriptor for it.
    std::shared_ptr<const SharedFolder> ShareFolderOf(const std::u16string& path) {
        if (!OpenFolders::SharesFolders() || !descriptors_.SharesFolders()) return nullptr;
        // Once nothing is left undecided, every shared handle is back. Only
        // the walk takes handles, so room seen here stays until it does.
        if (!descriptors_.RoomForSharedFolder())
            WaitFor([this] { return descriptors_.RoomForSharedFolder() || delivered_ == issued_; });
        return folders_.ShareFolderOf(path, descriptors_);
    }

    void ListingFailed(const std::u16string& folder, int errorCode) override {
        WaitForRoom();
        Item item;
        item.path = folder;
        item.folderFailure = true;
        item.reason = SystemErrorText(errorCode);
        item.done = true;
        Issue(std::move(item));
        Deliver(false);
    }

    static void Decide(TextMatcher& matcher, Item& item, OpenFolders* folders) {
        item.failure = nullptr;
        item.outOfMemory = false;
        try {
            item.hit = matcher.FileContains(item.path, folders, item.kind, item.folder.get());
        } catch (const EOutOfMemory&) {
            item.failure = std::current_exception();
            item.outOfMemory = true;
        } catch (...) {
            item.failure = std::current_exception();
        }
        item.done = true;
    }

    // True when a worker waits for work and may take a core. An item `forWorkers`
    // is one to decide, of the walk's last folder when `sameFolder`.
    bool Issue(Item&& item, bool forWorkers = false, bool sameFolder = false) {
        const std::lock_guard lock(mutex_);
        if (items_.size() < kWindow) {
            items_.push_back(std::move(item));  // within the room reserved
        } else {
            items_[issued_ % kWindow] = std::move(item);
        }
        if (forWorkers) {
            const bool othersWait = !toDecide_.Empty();
            toDecide_.Add(issued_, sameFolder);  // within the window's room
            if (othersWait) AddWorkerForWork();
        }
        ++issued_;
        return idleWorkers_ > 0 && running_ < cores_;
    }

    bool HasWork() const { return !toDecide_.Empty() || OpenSharedTask() != nullptr; }

    // Wakes as many idle workers as there are listings to read, and starts
    // more where too few stand by.
    void ListingsArrived(std::size_t listings) {
        std::size_t wake;
        bool everyone;
        {
            const std::lock_guard lock(mutex_);
            const auto idle = static_cast<std::size_t>(idleWorkers_);
            wake = std::min(listings, idle);
            everyone = wake == idle;
            for (std::size_t more = listings - wake; more > 0 && AddWorkerForWaits(); --more) {
            }
        }
        if (everyone) {
            work_.notify_all();
        } else {
            for (std::size_t i = 0; i < wake; ++i) work_.notify_one();
        }
    }

    // What one worker's requests tell the search, with the worker's own
    // count of how long they took.
    class WorkerWaits final : public DiskWaits {
    public:
        explicit WorkerWaits(OrderedSearch& search) : search_(search), requests_(search.speed_) {}
        void WaitBegins() override { search_.WaitBegins(); }
        void WaitEnds() override { search_.WaitEnds(); }
        bool StorageIsSlow() const override { return search_.speed_.Slow(); }
        void Took(std::chrono::nanoseconds elapsed) override {
            if (requests_.Took(elapsed) && !search_.ahead_.Begun()) search_.ahead_.Begin();
        }

    private:
        OrderedSearch& search_;
        StorageSpeed::Requests requests_;
    };

    // A worker's request waits for the storage: its core goes to a worker
    // standing by, or to a new one when none does, and from now on the
    // walk's folders are read ahead.
    void WaitBegins() {
        if (!ahead_.Begun()) ahead_.Begin();
        bool wake;
        {
            const std::lock_guard lock(mutex_);
            --running_;
            wake = HasWork() && (idleWorkers_ > 0 || !AddWorkerForWaits());
        }
        if (wake) work_.notify_one();
    }

    // Back from the disk, the worker runs at once: for a moment more workers
    // than cores may run, until enough of them have finished a file.
    void WaitEnds() {
        const std::lock_guard lock(mutex_);
        ++running_;
    }

    void WaitForRoom() {
        WaitFor([this] { return issued_ - delivered_ < kWindow; });
    }

    // Hands on answers as the head of the window is decided until `done`
    // (asked with the lock held) holds; with no worker at all the walk's
    // thread decides the files meanwhile.
    template <typename Done>
    void WaitFor(Done done) {
        for (;;) {
            bool workersDecide;
            {
                std::unique_lock lock(mutex_);
                if (done()) return;
                workersDecide = !workers_.empty();
                if (!workersDecide && !toDecide_.Empty()) DecideNext(*walkMatcher_, lock);
            }
            Deliver(workersDecide);
        }
    }

    // Hands on every decided item at the head of the window, in order; with
    // `wait`, first waits for the head to be decided. False once nothing is
    // left to hand on.
    bool Deliver(bool wait) {
        {
            std::unique_lock lock(mutex_);
            if (wait) {
                walkWaits_ = true;
                decided_.wait(lock, [this] { return delivered_ == issued_ || items_[delivered_ % kWindow].done; });
                walkWaits_ = false;
            }
            if (delivered_ == issued_) return false;
            while (delivered_ < issued_ && items_[delivered_ % kWindow].done) {
                ready_.push_back(std::move(items_[delivered_ % kWindow]));
                items_[delivered_ % kWindow] = Item();
                ++delivered_;
            }
        }
        for (Item& item : ready_) HandOn(item);
        ready_.clear();
        return true;
    }

    // As the walk absorbs a failing visitor, a failing sink loses one item only.
    void HandOn(Item& item) {
        // Workers' buffers may take the memory that one thread would still
        // find: the walk's own thread tries again before the file is lost.
        if (item.outOfMemory) Decide(*walkMatcher_, item, nullptr);
        try {
            if (item.folderFailure) {
                if (problems_ != nullptr) problems_->FolderFailed(item.path, item.reason);
            } else if (item.failure) {
                ++failed_;
                TellFileFailure(problems_, item.path, item.failure);
            } else if (item.hit) {
                hits_.Append(item.path);
            }
        } catch (...) {
        }
    }

    // A worker with nothing else to do helps with a large file of another.
    void Share(const std::function<void()>& task) override {
        SharedTask shared{&task};
        bool helpersWait;
        {
            const std::lock_guard lock(mutex_);
            sharedTasks_.push_back(&shared);  // within the room reserved
            // A large file is work for every thread the search has.
            while (workers_.size() < static_cast<std::size_t>(cores_) && AddWorker()) {
            }
            helpersWait = idleWorkers_ > 0 && running_ < cores_;
        }
        if (helpersWait) work_.notify_all();
        const auto withdraw = [this, &shared] {
            std::unique_lock lock(mutex_);
            sharedTasks_.erase(std::find(sharedTasks_.begin(), sharedTasks_.end(), &shared));
            helpersLeft_.wait(lock, [&shared] { return shared.inside == 0; });
        };
        try {
            task();
        } catch (...) {
            withdraw();
            throw;
        }
        withdraw();
    }

    SharedTask* OpenSharedTask() const {
        for (SharedTask* shared : sharedTasks_)
            if (shared->open) return shared;
        return nullptr;
    }

    void Work(TextMatcher& matcher) {
        std::unique_lock lock(mutex_);
        --startingWorkers_;
        for (;;) {
            ++idleWorkers_;
            work_.wait(lock,
                       [this] { return stopping_ || (HasWork() && running_ < cores_) || ahead_.HasWaiting(); });
            --idleWorkers_;
            if (ahead_.HasWaiting()) {
                lock.unlock();
                {
                    // A folder open for listing takes a file's turn.
                    const DescriptorBudget::FileTurn turn(&descriptors_);
                    ahead_.ReadOne();
                }
                lock.lock();
                continue;
            }
            if (!HasWork()) return;  // the search ends
            ++running_;
            const CoreHeld core(running_);
            if (toDecide_.Empty()) {
                SharedTask* shared = OpenSharedTask();
                ++shared->inside;
                lock.unlock();
                try {
                    (*shared->task)();
                } catch (...) {
                    // What a helper could not do is left to the file's owner.
                }
                lock.lock();
                shared->open = false;  // what is left of it is already in hand
                if (--shared->inside == 0) helpersLeft_.notify_all();
                continue;
            }
            DecideNext(matcher, lock);
        }
    }

    // With `lock` held and an item to decide: takes the next and decides it
    // with `matcher`, the lock let go meanwhile.
    void DecideNext(TextMatcher& matcher, std::unique_lock<std::mutex>& lock) {
        const std::uint64_t number = toDecide_.Take(speed_.Slow());
        Item& item = items_[number % kWindow];
        // The walk leaves an issued item alone until it is decided.
        lock.unlock();
        Item decided;
        decided.path = std::move(item.path);
        decided.kind = item.kind;
        decided.folder = std::move(item.folder);
        Decide(matcher, decided, nullptr);
        // Its descriptor is free once no file of it waits; a file that
        // memory ran out for keeps it for the walk's own try.
        if (!decided.outOfMemory) decided.folder.reset();
        lock.lock();
        item = std::move(decided);
        if (walkWaits_ && number == delivered_) decided_.notify_one();
    }

    // Once the walk is over its thread decides what no worker has taken yet,
    // handing on answers as they come: it would only wait otherwise, and a
    // search of a few files is over before a worker has come for them.
    void DecideWhatIsLeft() {
        for (;;) {
            {
                std::unique_lock lock(mutex_);
                if (toDecide_.Empty()) return;
                DecideNext(*walkMatcher_, lock);
            }
            Deliver(false);
        }
    }

    // Gives back a worker's core when it goes, the lock held.
    class CoreHeld {
    public:
        explicit CoreHeld(int& running) : running_(running) {}
        ~CoreHeld() { --running_; }
        CoreHeld(const CoreHeld&) = delete;
        CoreHeld& operator=(const CoreHeld&) = delete;

    private:
        int& running_;
    };

    const SearchSettings settings_;
    const int cores_;  // workers that run at once
    const std::size_t mostWorkers_;
    DescriptorBudget descriptors_;
    BufferPool buffers_{kMostFileBuffers};  // the workers' files'
    std::unique_ptr<TextMatcher> walkMatcher_;
    OpenFolders folders_;
    ListingsAhead ahead_;
    std::vector<Item> items_;  // the window, by number modulo its size
    std::vector<Item> ready_;  // taken from the window's head, to hand on
    TResultLines& hits_;
    TSearchProblems* problems_;
    std::int32_t failed_ = 0;

    StorageSpeed speed_;
    mutable std::mutex mutex_;
    std::condition_variable work_;     // an item was issued, or the search ends
    std::condition_variable decided_;  // the head of the window was decided
    std::condition_variable helpersLeft_;  // a worker left a shared task
    std::vector<SharedTask*> sharedTasks_;
    std::uint64_t issued_ = 0;
    FolderTurns toDecide_;      // the issued items no worker has taken
    std::u16string lastFolder_;  // of the last file issued; the walk's own
    std::shared_ptr<const SharedFolder> lastShared_;  // its handle for the workers, the walk's own
    bool sharedAsked_ = false;                        // for the last folder
    std::uint64_t delivered_ = 0;
    int idleWorkers_ = 0;    // waiting for work
    int startingWorkers_ = 0;  // started, not yet come for work
    int running_ = 0;        // workers holding a core: running, not waiting for the disk
    bool walkWaits_ = false;  // for the head of the window
    bool stopping_ = false;
    bool workersRefused_ = false;  // the system would start no more
    std::vector<std::unique_ptr<WorkerWaits>> waits_;     // one a worker
    std::vector<std::unique_ptr<TextMatcher>> matchers_;  // one a worker
    std::vector<std::thread> workers_;
};

}  // namespace

std::unique_ptr<SearchRunner> MakeOrderedRunner(const SearchSettings& settings, TResultLines& hits,
                                                TSearchProblems* problems) {
    return std::make_unique<OrderedSearch>(settings, hits, problems);
}

}  // namespace textsearch
