#include "VIror/Base/Pool/ObjectPool.h"

#include <gmock/gmock.h>

#include <memory>
#include <vector>

namespace {
struct Item {
    int value = 0;
};
}  // namespace

TEST(ObjectPool, HandsOutTheLongestWaitingItemFirst) {
    VIror::ObjectPool<Item> pool;
    EXPECT_EQ(pool.Count(), 0);
    auto first = pool.Get();
    auto second = pool.Get();
    EXPECT_EQ(pool.Count(), 0);  // handed-out items are not counted
    Item* firstAddress = first.get();
    first->value = 9;
    pool.Release(std::move(first));
    pool.Release(std::move(second));
    EXPECT_EQ(pool.Count(), 2);
    auto again = pool.Get();
    EXPECT_EQ(again.get(), firstAddress);
    EXPECT_EQ(again->value, 9);  // not cleared: the pool has no hooks
    EXPECT_EQ(pool.Count(), 1);
}

// Releases and gets interleaved so that the waiting items wrap around and outgrow the pool's
// storage: the order stays first in, first out.
TEST(ObjectPool, KeepsQueueOrderAcrossWrapsAndGrowth) {
    VIror::ObjectPool<Item> pool;
    int next = 0, expected = 0;
    std::vector<std::unique_ptr<Item>> out;
    for (int round = 0; round < 6; ++round) {
        for (int i = 0; i < 5 + round * 3; ++i) {
            auto item = std::make_unique<Item>();
            item->value = next++;
            pool.Release(std::move(item));
        }
        for (int i = 0; i < 4; ++i) {
            auto item = pool.Get();
            ASSERT_EQ(item->value, expected++);
        }
    }
    EXPECT_EQ(pool.Count(), next - expected);
    pool.Clear();
    EXPECT_EQ(pool.Count(), 0);
    EXPECT_EQ(pool.Get()->value, 0) << "a new item after Clear";
}

TEST(ObjectPool, HooksRunOnEveryGetReleaseAndClear) {
    int created = 0, released = 0;
    VIror::ObjectPool<Item> pool([&](Item&) { ++created; }, [&](Item& i) {
        ++released;
        i.value = 0;
    });
    auto a = pool.Get();
    a->value = 3;
    pool.Release(std::move(a));
    EXPECT_EQ(pool.Get()->value, 0);  // reused, hooked again, then dropped by the test
    EXPECT_EQ(created, 2);
    pool.Release(pool.Get());
    pool.Release(pool.Get());
    pool.Release(std::make_unique<Item>());
    released = 0;
    pool.Clear();
    EXPECT_EQ(released, 2);
    EXPECT_EQ(pool.Count(), 0);
}
