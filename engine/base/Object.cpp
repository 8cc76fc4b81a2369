/*
 * Numbers objects and gives each a shared life record, whose pointer the destructor nulls so that
 * weak handles read null.
 */
#include "engine/base/Object.h"

namespace engine {

namespace {
std::atomic<int> g_nextInstanceId{1};
}

Object::Object() : m_instanceId(g_nextInstanceId.fetch_add(1)), m_life(std::make_shared<detail::ObjectLife>()) {
    m_life->object = this;
}

Object::~Object() { m_life->object = nullptr; }

void Object::Destroy(Object* object) {
    if (!object || object->IsDestroyed()) return;
    // Queues the life record, so an object freed earlier leaves a null entry, not a dangling
    // pointer.
    detail::PendingDestroys().push_back(object->Life());
}

void Object::DestroyImmediate(Object* object) {
    if (!object || object->IsDestroyed()) return;
    object->DestroyNow();
}

namespace detail {
std::vector<std::shared_ptr<ObjectLife>>& PendingDestroys() {
    static std::vector<std::shared_ptr<ObjectLife>> pending;
    return pending;
}
}  // namespace detail

}  // namespace engine
