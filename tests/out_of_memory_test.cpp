// Memory running out on the threads of a search, made to happen: this test
// program replaces the allocation functions, so that once armed the Nth
// allocation made on any thread but the arming one fails, or every one from
// the Nth on. Whatever fails, and wherever, the search ends, and gives the
// walk alone's very list and problems: what memory ran out for on a worker
// is done again by the caller's thread, which always has it here.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <random>
#include <string>

#include "random_tree.h"
#include "search_outcome.h"
#include "test_support.h"
#include "textsearch/code_page.h"

namespace {

std::atomic<bool> armed{false};
std::atomic<long> allocationsLeft{0};  // before the one that fails
std::atomic<bool> failFromThenOn{false};
std::atomic<long> failed{0};
thread_local bool arming = false;

void* Allocate(std::size_t size) {
    if (armed.load(std::memory_order_relaxed) && !arming) {
        const long left = allocationsLeft.fetch_sub(1, std::memory_order_relaxed);
        if (left == 0 || (left < 0 && failFromThenOn.load(std::memory_order_relaxed))) {
            failed.fetch_add(1, std::memory_order_relaxed);
            throw std::bad_alloc();
        }
    }
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }

namespace textsearch {
namespace {

using testing::SearchOutcome;
using testing::TempFolder;

// Armed while it lives, for every thread but the one that made it.
class FailingAllocations {
public:
    FailingAllocations(long after, bool fromThenOn) {
        arming = true;
        failed = 0;
        allocationsLeft = after;
        failFromThenOn = fromThenOn;
        armed = true;
    }
    ~FailingAllocations() { armed = false; }
    long Failed() const { return failed; }
};

TEST(OutOfMemory, AWorkerThatRunsOutLeavesTheListOfTheWalkAlone) {
    TempFolder tree;
    std::mt19937 random(40);
    testing::MakeRandomTree(tree, random, 500);
    const SearchOutcome alone = testing::SearchedFor(tree.path(), u"needle", false, 1, SystemAnsiCodePage());
    ASSERT_FALSE(alone.hits.empty());
    long mostFailed = 0;
    for (const int threads : {2, 8, 64}) {
        for (const bool fromThenOn : {false, true}) {
            for (const long after : {0L, 1L, 2L, 3L, 5L, 8L, 13L, 21L, 40L, 90L, 200L, 500L, 1200L, 3000L}) {
                SCOPED_TRACE(std::to_string(threads) + " threads, allocation " + std::to_string(after) +
                             (fromThenOn ? " and every one after it" : " alone") + " failing");
                SearchOutcome outcome;
                {
                    const FailingAllocations failing(after, fromThenOn);
                    outcome = testing::SearchedFor(tree.path(), u"needle", false, threads, SystemAnsiCodePage());
                    mostFailed = std::max(mostFailed, failing.Failed());
                }
                EXPECT_EQ(outcome.hits, alone.hits);
                EXPECT_EQ(outcome.problems, alone.problems);
                EXPECT_EQ(outcome.count, alone.count);
            }
        }
    }
    // The workers' allocations did fail: the test tested something.
    EXPECT_GT(mostFailed, 100);
}

}  // namespace
}  // namespace textsearch
