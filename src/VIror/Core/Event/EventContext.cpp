#include "VIror/Core/Event/EventContext.h"

#include "VIror/Core/Event/EventManager.h"
#include "engine/lua/Register.h"

#include <optional>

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
    // A context back in the pool has no name: type reads nil then, like sender and data.
    engine::lua::Class<EventContext>("VIror.EventContext")
        .Field("sender", &EventContext::sender)
        .Property("type", [](const EventContext& c) -> std::optional<std::string> {
            if (c.type.empty()) return std::nullopt;
            return c.type;
        }, [](EventContext& c, const std::string& type) { c.type = type; })
        .Field("data", &EventContext::data)
        // A script's context is its own, shared with Lua, so it never joins the pool (whose contexts
        // scripts meet as borrowed ones during dispatches): Get makes one, Return clears it.
        .Static("Get", [] { return std::make_shared<EventContext>(); })
        .Static("Return", [](EventContext* context) {
            if (!context) return;
            context->sender = nullptr;
            context->type.clear();
            context->data.reset();
        });
}

}  // namespace VIror
