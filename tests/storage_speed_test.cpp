// The storage counts as slow once most of a thread's latest requests waited,
// and as fast again after a round in which few did.
#include <gtest/gtest.h>

#include <chrono>

#include "search/storage_speed.h"

namespace textsearch {
namespace {

using namespace std::chrono_literals;

TEST(StorageSpeed, TurnsSlowWhenMostRequestsWaitAndFastAgainWhenFewDo) {
    StorageSpeed speed;
    StorageSpeed::Requests one(speed);
    StorageSpeed::Requests other(speed);
    const auto took = [](StorageSpeed::Requests& requests, std::uint32_t count, auto timeOf) {
        int turns = 0;
        for (std::uint32_t i = 0; i < count; ++i) turns += requests.Took(timeOf(i));
        return turns;
    };
    EXPECT_EQ(took(one, 200, [](std::uint32_t) { return 20us; }), 0);
    EXPECT_FALSE(speed.Slow()) << "the page cache's speed";

    // Threads put aside by the scheduler in the middle of a request, now
    // and then, make no share: a few of each round.
    EXPECT_EQ(took(one, 10 * StorageSpeed::kRound, [](std::uint32_t i) { return i % 4 == 0 ? 30ms : 20us; }), 0);
    EXPECT_EQ(took(other, 10 * StorageSpeed::kRound, [](std::uint32_t i) { return i % 3 == 0 ? 5ms : 20us; }), 0);
    EXPECT_FALSE(speed.Slow());

    // A round trip for every request: slow at the end of a round, told once.
    StorageSpeed::Requests third(speed);
    EXPECT_EQ(took(third, StorageSpeed::kRound - 1, [](std::uint32_t) { return 600us; }), 0);
    EXPECT_FALSE(speed.Slow());
    EXPECT_EQ(took(third, 1, [](std::uint32_t) { return 600us; }), 1);
    EXPECT_TRUE(speed.Slow());
    EXPECT_EQ(took(other, 500, [](std::uint32_t i) { return i % 3 == 0 ? 20us : 2ms; }), 0);
    EXPECT_TRUE(speed.Slow()) << "a share that answers some requests from the client's cache is still a share";

    // Back on a warm disk: fast again after a round of any thread.
    took(other, StorageSpeed::kRound, [](std::uint32_t) { return 10us; });
    EXPECT_FALSE(speed.Slow());
}

// Large reads take long by their size alone, the longer the more threads
// copy at once: a warm disk's make no share; a share's round trip on top of
// the copy still does.
TEST(StorageSpeed, ALargeReadIsSlowOnlyBeyondItsCopy) {
    constexpr std::size_t kPiece = std::size_t{256} << 10;
    StorageSpeed speed;
    StorageSpeed::Requests requests(speed);
    for (std::uint32_t i = 0; i < 10 * StorageSpeed::kRound; ++i) requests.Took(400us, kPiece);
    EXPECT_FALSE(speed.Slow()) << "a big file read warm while every core copies";
    for (std::uint32_t i = 0; i < StorageSpeed::kRound; ++i) requests.Took(400us, 4096);
    EXPECT_TRUE(speed.Slow()) << "small reads that long are round trips";
    for (std::uint32_t i = 0; i < StorageSpeed::kRound; ++i) requests.Took(200us, kPiece);
    EXPECT_FALSE(speed.Slow());
    for (std::uint32_t i = 0; i < StorageSpeed::kRound; ++i) requests.Took(3ms, kPiece);
    EXPECT_TRUE(speed.Slow()) << "a share's large reads";
}

// As many requests in flight as the round trip wants: a disk's stays at the
// least, a share's grows with its round trip, once enough requests waited.
TEST(StorageSpeed, WantsRequestsInFlightAfterTheRoundTrip) {
    struct Case {
        const char* what;
        std::chrono::nanoseconds wait;
        int waits;
        std::size_t wanted;
    };
    const Case cases[] = {
        {"nothing waited", 0ns, 0, 16},
        {"too few waits to judge", 2ms, 10, 16},
        {"a disk", 300us, 100, 16},
        {"a share of 0.5 ms", 500us, 100, 62},
        {"a share of 2 ms", 2ms, 100, 250},
        {"a share of 10 ms", 10ms, 100, 256},
    };
    for (const Case& test : cases) {
        StorageSpeed speed;
        StorageSpeed::Requests requests(speed);
        for (int i = 0; i < test.waits; ++i) requests.Took(test.wait);
        EXPECT_EQ(speed.InFlightWanted(16, 256), test.wanted) << test.what;
    }
    // The shortest wait rules: queues at the storage make the others longer.
    StorageSpeed queued;
    StorageSpeed::Requests requests(queued);
    for (int i = 0; i < 100; ++i) requests.Took(i == 50 ? 300us : 40ms);
    EXPECT_EQ(queued.InFlightWanted(16, 256), 16u);
}

}  // namespace
}  // namespace textsearch
