/*
 * Keeps adopted objects in one list that owns them. A destroyed object stays in the list, and in
 * the count, until Sweep or the shutdown handler erases its entry.
 */
#include "engine/render/ObjectStore.h"

#include <vector>

#include "engine/core/Engine.h"

namespace engine {

namespace {
std::vector<std::unique_ptr<Object>>& Objects() {
    static std::vector<std::unique_ptr<Object>> list;
    return list;
}
const bool g_shutdown = (Engine::AddShutdownHandler([] { Objects().clear(); }), true);
}  // namespace

void ObjectStore::AdoptObject(std::unique_ptr<Object> object) {
    if (object) Objects().push_back(std::move(object));
}

void ObjectStore::Sweep() {
    std::erase_if(Objects(), [](const std::unique_ptr<Object>& o) { return o->IsDestroyed(); });
}

int ObjectStore::Count() { return static_cast<int>(Objects().size()); }

}  // namespace engine
