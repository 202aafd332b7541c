// The storage counts as slow once several of the latest requests waited, and
// as fast again after a round in which hardly any did.
#include <gtest/gtest.h>

#include <chrono>

#include "search/storage_speed.h"

namespace textsearch {
namespace {

using namespace std::chrono_literals;

TEST(StorageSpeed, TurnsSlowOnSeveralWaitsAndFastAgainWhenTheyStop) {
    StorageSpeed speed;
    for (int i = 0; i < 200; ++i) EXPECT_FALSE(speed.Took(20us));
    EXPECT_FALSE(speed.Slow()) << "the page cache's speed";

    // One thread put aside by the scheduler now and then is no share.
    auto at = std::chrono::steady_clock::now();
    for (int i = 0; i < 8; ++i) speed.Took(30ms, at += 60ms);
    EXPECT_FALSE(speed.Slow());

    // A round trip for every request: slow from the fourth on, told once.
    at += 1s;
    int turns = 0;
    for (int i = 0; i < 3; ++i) turns += speed.Took(600us, at += 1ms);
    EXPECT_FALSE(speed.Slow());
    turns += speed.Took(600us, at += 1ms);
    EXPECT_TRUE(speed.Slow());
    for (int i = 0; i < 500; ++i) turns += speed.Took(i % 3 == 0 ? 20us : 2ms);
    EXPECT_TRUE(speed.Slow()) << "a share that answers some requests from the client's cache is still a share";
    EXPECT_EQ(turns, 1);

    // Back on a warm disk: fast again within two rounds.
    for (std::uint32_t i = 0; i < 2 * StorageSpeed::kRound; ++i) speed.Took(10us);
    EXPECT_FALSE(speed.Slow());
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
        for (int i = 0; i < test.waits; ++i) speed.Took(test.wait);
        EXPECT_EQ(speed.InFlightWanted(16, 256), test.wanted) << test.what;
    }
    // The shortest wait rules: queues at the storage make the others longer.
    StorageSpeed queued;
    for (int i = 0; i < 100; ++i) queued.Took(i == 50 ? 300us : 40ms);
    EXPECT_EQ(queued.InFlightWanted(16, 256), 16u);
}

}  // namespace
}  // namespace textsearch
