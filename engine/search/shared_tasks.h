// The large files that several threads of a search read at once: the thread
// that reads one posts its task, threads with nothing else to do help with
// it until a run of theirs finds nothing left, and the poster waits for its
// helpers before it goes on (SharedWork). Every call is made with the
// search's lock held, which `lock` is.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

#include "search/search_lock.h"

namespace textsearch {

class SharedTasks {
public:
    // One posted task, on its poster's stack.
    struct Task {
        const std::function<void()>* run;
        int inside = 0;    // helpers running it
        bool open = true;  // false once a run of it found nothing left
    };

    // Room for `most` tasks at once, so that posting takes no memory.
    explicit SharedTasks(std::size_t most) { posted_.reserve(most); }

    void Post(Task& task) { posted_.push_back(&task); }

    // A task still open for helpers; null when none is.
    Task* Open() const;

    // Runs `task` as a helper, the lock let go meanwhile; a failure is left
    // to the task's poster, who meets it in its own run.
    void Help(Task& task, std::unique_lock<SearchLock>& lock);

    // Takes the poster's `task` back and waits until no helper is in it.
    void Withdraw(Task& task, std::unique_lock<SearchLock>& lock);

private:
    std::vector<Task*> posted_;
    std::condition_variable_any helpersLeft_;
};

}  // namespace textsearch
