#include "VIror/Base/Pool/ObjectPool.h"

#include <gmock/gmock.h>

#include "VIror/Base/Pool/DoubleBuffered.h"
#include "VIror/Base/Pool/ListPool.h"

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

TEST(ListPool, ListsComeBackEmptyButKeepTheirStorage) {
    auto list = VIror::ListPool<int>::Get();
    list->assign({1, 2, 3});
    const int* storage = list->data();
    VIror::ListPool<int>::Release(std::move(list));
    auto again = VIror::ListPool<int>::Get();
    EXPECT_TRUE(again->empty());
    EXPECT_EQ(again->data(), storage);
    VIror::ListPool<int>::Release(std::move(again));
}

TEST(DoubleBuffered, CurrentNextCurrentAnswersBAA) {
    VIror::DoubleBuffered<std::vector<int>> buffers;
    auto* b = &buffers.GetCurrent();
    auto* a = &buffers.GetNext();
    EXPECT_NE(a, b);
    EXPECT_EQ(&buffers.GetCurrent(), a);
    EXPECT_EQ(&buffers.GetNext(), b);
}
