/*
 * Release empties a list without freeing its allocation, which the unchanged data pointer after
 * the next Get proves.
 */
#include "VIror/Base/Pool/ListPool.h"

#include <gmock/gmock.h>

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
