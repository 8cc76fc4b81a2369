#include "VIror/Base/IUpdate.h"

#include <functional>
#include <memory>

#include "VIror/Base/Scheduler.h"
#include "engine/lua/Register.h"

namespace VIror {

IUpdate::~IUpdate() {
    if (Scheduler* scheduler = Scheduler::InstanceIfCreated()) scheduler->RemoveUpdate(this);
}

namespace {
// A script's IUpdate: VIror.IUpdate(function(param) ... end). It leaves the Scheduler when the
// script drops it (collected) like any other IUpdate that is destroyed.
class ScriptUpdate final : public IUpdate {
public:
    explicit ScriptUpdate(std::function<void(const std::any&)> fn) : m_fn(std::move(fn)) {}
    void OnUpdate(const std::any& param) override {
        if (m_fn) m_fn(param);
    }

private:
    std::function<void(const std::any&)> m_fn;
};
}  // namespace

ENGINE_REGISTER(IUpdate) {
    engine::lua::Class<IUpdate>("VIror.IUpdate")
        .Constructor([](std::function<void(const std::any&)> fn) -> std::shared_ptr<IUpdate> {
            return std::make_shared<ScriptUpdate>(std::move(fn));
        })
        .Method("OnUpdate", &IUpdate::OnUpdate);
}

}  // namespace VIror
