#pragma once
// An animation controller reduced to what the host needs: bool parameters keyed by the hash of
// their name, and one optional look: when the parameter named `lookParameter` is set, the sprite
// renderer on the same object shows `trueSprite` or `falseSprite` (a missing sprite leaves the
// renderer as it is). A parameter never set reads false. Main thread.
//
// The hash of a parameter name (StringToHash) is 32-bit FNV-1a over the name's bytes (offset basis
// 2166136261, prime 16777619), read as a signed int: StringToHash("") is -2128831035.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/render/Fwd.h"

namespace engine {

class Animator : public Behaviour {
public:
    const char* GetTypeName() const override { return "Animator"; }

    static int StringToHash(std::string_view name);
    void SetBool(int id, bool value);
    void SetBool(std::string_view name, bool value) { SetBool(StringToHash(name), value); }
    bool GetBool(int id) const;
    bool GetBool(std::string_view name) const { return GetBool(StringToHash(name)); }

    std::string lookParameter;
    Ref<Sprite> trueSprite;
    Ref<Sprite> falseSprite;

private:
    std::vector<std::pair<int, bool>> m_bools;
};

}  // namespace engine
