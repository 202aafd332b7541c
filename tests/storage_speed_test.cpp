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
    for (int i = 0; i < 200; ++i) speed.Took(i % 50 == 0 ? 30ms : 20us);
    EXPECT_FALSE(speed.Slow());

    // A round trip for every request: slow from the fourth on, told once.
    int turns = 0;
    for (int i = 0; i < 3; ++i) turns += speed.Took(600us);
    EXPECT_FALSE(speed.Slow());
    turns += speed.Took(600us);
    EXPECT_TRUE(speed.Slow());
    for (int i = 0; i < 500; ++i) turns += speed.Took(i % 3 == 0 ? 20us : 2ms);
    EXPECT_TRUE(speed.Slow()) << "a share that answers some requests from the client's cache is still a share";
    EXPECT_EQ(turns, 1);

    // Back on a warm disk: fast again within two rounds.
    for (std::uint32_t i = 0; i < 2 * StorageSpeed::kRound; ++i) speed.Took(10us);
    EXPECT_FALSE(speed.Slow());
}

}  // namespace
}  // namespace textsearch
