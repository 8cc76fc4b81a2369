/*
 * Binds AstartParam to Lua as VIror.AstartParam, so that scripts can create and fill search
 * parameters; the weight function goes through a getter and setter pair, the other values are
 * plain fields.
 */
#include "VIror/Core/AStart/AstartParam.h"

#include "engine/lua/Register.h"

namespace VIror {

ENGINE_REGISTER(AstartParam) {
    engine::lua::Class<AstartParam>("VIror.AstartParam")
        .Constructor<>()
        .Field("DirNum", &AstartParam::DirNum)
        .Field("CheckBlock", &AstartParam::CheckBlock)
        .Field("CheckWeight", &AstartParam::CheckWeight)
        .Field("HexYSwap", &AstartParam::HexYSwap)
        .Property("WeightFunc", [](const AstartParam* p) { return p->WeightFunc; },
                  [](AstartParam* p, AstartParam::WeightFunction f) { p->WeightFunc = std::move(f); });
}

}  // namespace VIror
