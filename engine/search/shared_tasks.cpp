#include "search/shared_tasks.h"

#include <algorithm>

namespace textsearch {

SharedTasks::Task* SharedTasks::Open() const {
    for (Task* task : posted_)
        if (task->open) return task;
    return nullptr;
}

void SharedTasks::Help(Task& task, std::unique_lock<SearchLock>& lock) {
    ++task.inside;
    lock.unlock();
    try {
        (*task.run)();
    } catch (...) {
        // What a helper could not do is left to the file's poster.
    }
    lock.lock();
    task.open = false;  // what is left of it is already in hand
    if (--task.inside == 0) helpersLeft_.notify_all();
}

void SharedTasks::Withdraw(Task& task, std::unique_lock<SearchLock>& lock) {
    posted_.erase(std::find(posted_.begin(), posted_.end(), &task));
    helpersLeft_.wait(lock, [&task] { return task.inside == 0; });
}

}  // namespace textsearch
