#pragma once
// Every live instance of T, in creation order: T's constructor adds itself, its destructor leaves.
// Never destroyed: objects that outlive static destruction (a program that ends without engine
// shutdown) still leave the list safely. Main thread.
#include <vector>

namespace engine::detail {

template <class T>
std::vector<T*>& LiveList() {
    static auto* list = new std::vector<T*>;
    return *list;
}

}  // namespace engine::detail
