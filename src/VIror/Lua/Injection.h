#pragma once
// A named scene object handed to a LuaBehaviour's script under that name.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/base/Object.h"

namespace VIror {

struct Injection {
    std::string name;
    engine::Ref<engine::GameObject> value;  // null once the object is destroyed
};

}  // namespace VIror
