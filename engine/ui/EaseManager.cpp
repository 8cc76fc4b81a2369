#include "engine/ui/EaseManager.h"

#include "engine/base/Error.h"
#include "engine/lua/Register.h"

namespace engine::ui {

ENGINE_REGISTER(EaseManager) {
    // The curve travels as its number (the order of EaseType, Linear 0 to InOutBounce 30).
    lua::Class<EaseManager>("engine.ui.EaseManager")
        .Static(
            "Evaluate",
            [](int type, float time, float duration, float overshoot, float period) {
                if (type < 0 || type >= kEaseTypeCount) throw Error("EaseManager.Evaluate: unknown ease type " + std::to_string(type));
                return EaseManager::Evaluate(static_cast<EaseType>(type), time, duration, overshoot, period);
            },
            lua::Defaults(kDefaultOvershoot, 0.0f));
}

}  // namespace engine::ui
