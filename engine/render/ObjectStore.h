#pragma once
// The owner of engine objects made loose at run time (meshes and materials made by scripts or by
// components that hand them out): it holds each one until it is destroyed, then frees it at the next
// sweep (the render step sweeps every frame), and frees the rest at engine shutdown. Main thread.
#include <memory>

#include "engine/base/Object.h"

namespace engine {

class ObjectStore {
public:
    template <class T>
    static T* Adopt(std::unique_ptr<T> object) {
        T* raw = object.get();
        AdoptObject(std::unique_ptr<Object>(std::move(object)));
        return raw;
    }
    // Frees the adopted objects that were destroyed.
    static void Sweep();
    static int Count();

private:
    static void AdoptObject(std::unique_ptr<Object> object);
};

}  // namespace engine
