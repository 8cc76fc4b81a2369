#include "VIror/Core/Event/EventContext.h"

#include "VIror/Core/Event/EventManager.h"
#include "engine/lua/Register.h"

namespace VIror {

std::vector<std::unique_ptr<EventContext>>& EventContext::Pool() {
    static std::vector<std::unique_ptr<EventContext>> pool;
    return pool;
}

std::unique_ptr<EventContext> EventContext::Get() {
    auto& pool = Pool();
    if (pool.empty()) return std::make_unique<EventContext>();
    std::unique_ptr<EventContext> context = std::move(pool.back());
    pool.pop_back();
    return context;
}

void EventContext::Return(std::unique_ptr<EventContext> value) {
    if (!value) return;
    value->sender = nullptr;
    value->type.clear();
    value->data.reset();
    Pool().push_back(std::move(value));
}

int EventContext::PoolCount() { return static_cast<int>(Pool().size()); }


ENGINE_REGISTER(EventContext) {
    engine::lua::Class<EventContext>("VIror.EventContext")
        .Field("sender", &EventContext::sender)
        .Field("type", &EventContext::type)
        .Field("data", &EventContext::data);
}

}  // namespace VIror
