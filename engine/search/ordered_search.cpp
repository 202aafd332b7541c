// The search on several threads with its hits still in walk order. The walk
// runs on the caller's thread and numbers each file that passes the filter;
// workers, each with a matcher of its own, take the numbered files in turn;
// the caller's thread hands the answers to the sink and to the problems in
// walk order, each as soon as every earlier one is decided. At most
// kWindow files are undecided at once, so the memory stays bounded: the
// walk waits for room.
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "io/open_folders.h"
#include "io/system_error_text.h"
#include "match/text_match.h"
#include "search/runner.h"
#include "walk/kelFindFile.h"

namespace textsearch {

namespace {

constexpr std::uint64_t kWindow = 4096;

// One numbered item of the walk: a file to decide, or a folder that could
// not be listed, which is decided at once.
struct Item {
    std::u16string path;
    EntryKind kind = EntryKind::Unknown;
    bool folderFailure = false;
    std::u16string reason;  // of a folder failure
    bool done = false;
    bool hit = false;
    std::exception_ptr failure;
};

class OrderedSearch : public SearchRunner, private TWalkVisitor {
public:
    OrderedSearch(const SearchSettings& settings, TResultLines& hits, TSearchProblems* problems)
        : settings_(settings), walkMatcher_(MatcherFor(settings)), items_(kWindow), hits_(hits), problems_(problems) {
        workers_.reserve(static_cast<std::size_t>(settings.threads));
        for (int i = 0; i < settings.threads; ++i) workers_.emplace_back([this] { Work(); });
    }

    ~OrderedSearch() override {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        work_.notify_all();
        for (std::thread& worker : workers_) worker.join();
    }

    std::int32_t Run(const std::u16string& folder, const std::u16string& extensions) override {
        failed_ = 0;
        const std::int32_t passed = FindFiles(folder, extensions, *this, folders_);
        while (Deliver(true)) {
        }
        return passed - failed_;
    }

private:
    void Visit(const std::u16string& path, std::int32_t kind, bool& /*stop*/) override {
        if (kind != fkMatch) return;
        WaitForRoom();
        // A path past the host's limit opens only relative to the folder the
        // walk holds, so the walk decides it itself, in its turn.
        const bool byWalk = !OpenFolders::OpensByPath(path);
        Item item;
        item.path = path;
        item.kind = folders_.KnownKind(path);
        if (byWalk) Decide(walkMatcher_, item, &folders_);
        // A worker is woken only when one waits: the others find the item
        // when they come back for more.
        if (Issue(std::move(item)) && !byWalk) work_.notify_one();
        Deliver(false);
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
        try {
            item.hit = matcher.FileContains(item.path, folders, item.kind);
        } catch (...) {
            item.failure = std::current_exception();
        }
        item.done = true;
    }

    // True when a worker waits for work.
    bool Issue(Item&& item) {
        const std::lock_guard lock(mutex_);
        items_[issued_ % kWindow] = std::move(item);
        ++issued_;
        return idleWorkers_ > 0;
    }

    void WaitForRoom() {
        for (;;) {
            {
                const std::lock_guard lock(mutex_);
                if (issued_ - delivered_ < kWindow) return;
            }
            Deliver(true);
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
        for (const Item& item : ready_) HandOn(item);
        ready_.clear();
        return true;
    }

    // As the walk absorbs a failing visitor, a failing sink loses one item only.
    void HandOn(const Item& item) {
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

    void Work() {
        TextMatcher matcher = MatcherFor(settings_);
        std::unique_lock lock(mutex_);
        for (;;) {
            ++idleWorkers_;
            work_.wait(lock, [this] { return stopping_ || taken_ < issued_; });
            --idleWorkers_;
            if (taken_ == issued_) return;
            const std::uint64_t number = taken_++;
            Item& item = items_[number % kWindow];
            if (item.done) continue;  // decided by the walk
            // The walk leaves an issued item alone until it is decided.
            lock.unlock();
            Item decided;
            decided.path = std::move(item.path);
            decided.kind = item.kind;
            Decide(matcher, decided, nullptr);
            lock.lock();
            item = std::move(decided);
            if (walkWaits_ && number == delivered_) decided_.notify_one();
        }
    }

    const SearchSettings settings_;
    TextMatcher walkMatcher_;
    OpenFolders folders_;
    std::vector<Item> items_;  // the window, by number modulo its size
    std::vector<Item> ready_;  // taken from the window's head, to hand on
    TResultLines& hits_;
    TSearchProblems* problems_;
    std::int32_t failed_ = 0;

    std::mutex mutex_;
    std::condition_variable work_;     // an item was issued, or the search ends
    std::condition_variable decided_;  // the head of the window was decided
    std::uint64_t issued_ = 0;
    std::uint64_t taken_ = 0;
    std::uint64_t delivered_ = 0;
    int idleWorkers_ = 0;    // waiting for work
    bool walkWaits_ = false;  // for the head of the window
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace

std::unique_ptr<SearchRunner> MakeOrderedRunner(const SearchSettings& settings, TResultLines& hits,
                                                TSearchProblems* problems) {
    return std::make_unique<OrderedSearch>(settings, hits, problems);
}

}  // namespace textsearch
