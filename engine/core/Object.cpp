/*
 * Gives each object an id and a shared life record, and offers deferred and immediate destruction.
 */
#include "engine/core/Object.h"

#include <cstdio>
#include <cstdlib>

#include "engine/core/Error.h"
#include "engine/core/detail/World.h"
#include "engine/lua/Class.h"

namespace engine {

namespace {
// Atomic, so objects created on different threads get different ids; the first gets 1.
std::atomic<int> g_nextInstanceId{1};
}

Object::Object() : m_instanceId(g_nextInstanceId.fetch_add(1)), m_life(std::make_shared<detail::ObjectLife>()) {
    m_life->object = this;
}

// The record can outlive the object, and its holders then find null instead of a dangling pointer.
Object::~Object() { m_life->object = nullptr; }

void Object::Destroy(Object* object) {
    if (!object || object->IsDestroyed()) return;
    // Queues the life record, not the raw pointer, so an object freed before the queue is handled
    // can still be recognised as gone.
    detail::World::Get().pendingDestroy.push_back(object->Life());
}

void Object::DestroyImmediate(Object* object) {
    if (!object || object->IsDestroyed()) return;
    object->DestroyNow();
}

namespace detail {
void AssertFailed(const char* condition, const char* reason, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: assertion failed: %s (%s)\n", file, line, reason, condition);
    // Flushed by hand because abort need not flush open streams.
    std::fflush(stderr);
    std::abort();
}
}  // namespace detail


ENGINE_REGISTER(Object) {
    lua::Class<Object>("engine.Object")
        .Property("name", &Object::GetName, &Object::SetName)
        .Method("GetInstanceID", &Object::GetInstanceID)
        .Static("Destroy", &Object::Destroy)
        .Static("DestroyImmediate", &Object::DestroyImmediate);
}

}  // namespace engine
