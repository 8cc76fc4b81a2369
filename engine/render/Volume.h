#pragma once
// Post-process volumes: a named profile of settings and the scene component that applies one. The
// 2D renderer applies no post effects; the profile in use is state that scripts switch and read.
// Main thread.
#include <string>

#include "engine/core/Behaviour.h"

namespace engine {

class VolumeProfile : public Object {
public:
    explicit VolumeProfile(std::string name = "VolumeProfile") { SetName(std::move(name)); }
    const char* GetTypeName() const override { return "VolumeProfile"; }
};

class Volume : public Behaviour {
public:
    const char* GetTypeName() const override { return "Volume"; }
    VolumeProfile* GetProfile() const { return m_profile.Get(); }
    void SetProfile(VolumeProfile* profile) { m_profile = profile; }

private:
    Ref<VolumeProfile> m_profile;
};

}  // namespace engine
