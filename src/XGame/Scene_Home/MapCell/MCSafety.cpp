/*
 * Computes a cell's safety from its warmth and exposes the record and its shared coefficients to
 * Lua. Script writes to a coefficient pass through Set, which also notifies MapCellEdits; a direct
 * C++ write does not.
 */
#include "XGame/Scene_Home/MapCell/MCSafety.h"

#include <algorithm>
#include <cmath>

#include "XGame/Scene_Home/MapCell/MapCellEdits.h"
#include "engine/lua/Register.h"

namespace VIror {

// With the default coefficients, warmth 10 is 6 away from the reference 4, giving 100 - 3.75 * 6 =
// 77.5. The result is also kept in curValue, while bChange and curDegree are left alone.
float MCSafety::GetCurrentValue(float degree) {
    curValue = std::clamp(baseVal - degreeRatio * std::fabs(degree - degreeReference), 0.0f, 100.0f);
    return curValue;
}

namespace {

// A coefficient of every cell's safety: every cell's weight may change with it.
void Set(float& coefficient, float v) {
    coefficient = v;
    MapCellEdits::NoteAll();
}

}  // namespace

ENGINE_REGISTER(MCSafety) {
    using S = MCSafety;
    // The static and the instance spellings reach the same variables, so setting BaseVal on one
    // record changes it for all.
    engine::lua::Class<S>("VIror.MCSafety")
        .Constructor<>()
        .Field("curValue", &S::curValue)
        .Field("bChange", &S::bChange)
        .Field("curDegree", &S::curDegree)
        .StaticProperty("baseVal", [] { return S::baseVal; }, [](float v) { Set(S::baseVal, v); })
        .StaticProperty("degreeRatio", [] { return S::degreeRatio; }, [](float v) { Set(S::degreeRatio, v); })
        .StaticProperty("degreeReference", [] { return S::degreeReference; }, [](float v) { Set(S::degreeReference, v); })
        .Property("BaseVal", [](S&) { return S::baseVal; }, [](S&, float v) { Set(S::baseVal, v); })
        .Property("DegreeRatio", [](S&) { return S::degreeRatio; }, [](S&, float v) { Set(S::degreeRatio, v); })
        .Property("DegreeReference", [](S&) { return S::degreeReference; }, [](S&, float v) { Set(S::degreeReference, v); })
        .Method("GetCurrentValue", &S::GetCurrentValue);
}

}  // namespace VIror
