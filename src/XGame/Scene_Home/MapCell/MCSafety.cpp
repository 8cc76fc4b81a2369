#include "XGame/Scene_Home/MapCell/MCSafety.h"

#include <algorithm>
#include <cmath>

#include "engine/lua/Register.h"

namespace VIror {

float MCSafety::GetCurrentValue(float degree) {
    curValue = std::clamp(baseVal - degreeRatio * std::fabs(degree - degreeReference), 0.0f, 100.0f);
    return curValue;
}

ENGINE_REGISTER(MCSafety) {
    using S = MCSafety;
    engine::lua::Class<S>("VIror.MCSafety")
        .Constructor<>()
        .Field("curValue", &S::curValue)
        .Field("bChange", &S::bChange)
        .Field("curDegree", &S::curDegree)
        .StaticProperty("baseVal", [] { return S::baseVal; }, [](float v) { S::baseVal = v; })
        .StaticProperty("degreeRatio", [] { return S::degreeRatio; }, [](float v) { S::degreeRatio = v; })
        .StaticProperty("degreeReference", [] { return S::degreeReference; }, [](float v) { S::degreeReference = v; })
        .Property("BaseVal", [](S&) { return S::baseVal; }, [](S&, float v) { S::baseVal = v; })
        .Property("DegreeRatio", [](S&) { return S::degreeRatio; }, [](S&, float v) { S::degreeRatio = v; })
        .Property("DegreeReference", [](S&) { return S::degreeReference; }, [](S&, float v) { S::degreeReference = v; })
        .Method("GetCurrentValue", &S::GetCurrentValue);
}

}  // namespace VIror
