#pragma once
// A process-wide pool of lists of T. Get hands out an empty list (reused ones keep their capacity,
// so steady use allocates nothing); Release empties the list and keeps it. Main thread only.
#include <memory>
#include <vector>

#include "VIror/Base/Pool/ObjectPool.h"

namespace VIror {

template <class T>
class ListPool {
public:
    using List = std::vector<T>;

    static std::unique_ptr<List> Get() { return s_ListPool.Get(); }
    static void Release(std::unique_ptr<List> list) { s_ListPool.Release(std::move(list)); }
    static int Count() { return s_ListPool.Count(); }

private:
    static inline ObjectPool<List> s_ListPool{nullptr, [](List& list) { list.clear(); }};
};

}  // namespace VIror
