#pragma once
// The scene's lighting state that scripts set: the light colour taken from a gradient at a position
// in [0, 1], its intensity, whether the one global light or the bulb lights carry them, and which
// named post-process profile the scene's volume uses. Nothing runs per frame. A missing global
// light and bulb lights that were destroyed are skipped. Main thread.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/render/Gradient.h"

namespace engine {
class Light2D;
class Volume;
class VolumeProfile;
}  // namespace engine

namespace VIror {

class URPGlobalControler : public engine::Behaviour {
public:
    struct NameVolumeProfile {
        std::string name;
        engine::Ref<engine::VolumeProfile> volumeProfile;
    };

    const char* GetTypeName() const override { return "URPGlobalControler"; }

    float GetGlobalLightGradient() const { return _globalLightGradient; }
    // Stores t; the bulb lights (or, with UseGlobalLight, the global light) take the gradient's colour at t.
    void SetGlobalLightGradient(float t);
    float GetGlobalLightIntensity() const { return _globalLightIntensity; }
    void SetGlobalLightIntensity(float v);
    bool GetUseGlobalLight() const { return _bUseGlobalLight; }
    // Enables the global light exactly when true and every bulb light exactly when false; colour and
    // intensity are not applied again.
    void SetUseGlobalLight(bool v);
    const std::string& GetVolumeProfileName() const { return _volumeProfileName; }
    // The first entry of that name becomes the volume's profile; an unknown name changes nothing.
    void SetVolumeProfileName(const std::string& name);

    void AddBulbLight(engine::Light2D* light);
    void RemoveBulbLight(engine::Light2D* light);
    void ClearBulbLightList() { _bulbLightList.clear(); }
    int GetBulbLightCount() const { return static_cast<int>(_bulbLightList.size()); }

    engine::Light2D* GetGlobalLight() const;
    void SetGlobalLight(engine::Light2D* light);
    engine::Volume* GetPostProcessVolume() const;
    void SetPostProcessVolume(engine::Volume* volume);
    const std::shared_ptr<engine::Gradient>& GetGlobalGradient() const { return _globalGradient; }
    void SetGlobalGradient(std::shared_ptr<engine::Gradient> g) { _globalGradient = std::move(g); }
    void AddNameVolumeProfile(const std::string& name, engine::VolumeProfile* profile);

    // Stored without touching any light (scripts may write these fields directly).
    float _globalLightGradient = 1;
    float _globalLightIntensity = 1;

private:
    engine::Ref<engine::Light2D> _globalLight;
    engine::Ref<engine::Volume> _postProcessVolume;
    std::shared_ptr<engine::Gradient> _globalGradient = std::make_shared<engine::Gradient>();
    bool _bUseGlobalLight = false;
    std::vector<engine::Ref<engine::Light2D>> _bulbLightList;
    std::vector<NameVolumeProfile> _nameVolumeProfile;
    std::string _volumeProfileName;
};

}  // namespace VIror
