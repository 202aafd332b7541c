// A pool lends at most its number of buffers; one more waits, told as a wait
// for the storage, until one comes back, and gets that one.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "match/file_buffers.h"

namespace textsearch {
namespace {

class WaitsTold : public DiskWaits {
public:
    void WaitBegins() override { ++begun; }
    void WaitEnds() override { ++ended; }
    bool StorageIsSlow() const override { return false; }
    void Took(std::chrono::nanoseconds, std::size_t) override {}
    std::atomic<int> begun{0}, ended{0};
};

TEST(BufferPool, LendsAtMostItsNumberAndTheNextWaitsForOneBack) {
    BufferPool pool(2);
    WaitsTold waits;
    auto first = std::make_unique<BufferPool::Loan>(pool, &waits);
    BufferPool::Loan second(pool, &waits);
    FileBuffers* const firstBuffers = &first->buffers();
    EXPECT_NE(firstBuffers, &second.buffers());
    EXPECT_EQ(waits.begun, 0);

    std::atomic<FileBuffers*> third{nullptr};
    std::thread thread([&] {
        BufferPool::Loan loan(pool, &waits);
        third = &loan.buffers();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(third, nullptr) << "a third was lent out of two";
    EXPECT_EQ(waits.begun, 1);
    first.reset();
    thread.join();
    EXPECT_EQ(third, firstBuffers);
    EXPECT_EQ(waits.ended, 1);
}

}  // namespace
}  // namespace textsearch
