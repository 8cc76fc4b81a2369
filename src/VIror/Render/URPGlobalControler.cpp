/*
 * Passes lighting values on to either the global light or the list of bulb lights, as
 * _bUseGlobalLight selects, and switches the volume between named profiles. Each setter acts once,
 * on the lights known at that moment. Lights added or switched on later therefore keep their own
 * colour and intensity until the setters are called again.
 */
#include "VIror/Render/URPGlobalControler.h"

#include "engine/lua/Register.h"

#include <algorithm>

#include "engine/render/Light2D.h"
#include "engine/render/Volume.h"

namespace VIror {

engine::Light2D* URPGlobalControler::GetGlobalLight() const { return _globalLight.Get(); }
void URPGlobalControler::SetGlobalLight(engine::Light2D* light) { _globalLight = light; }
engine::Volume* URPGlobalControler::GetPostProcessVolume() const { return _postProcessVolume.Get(); }
void URPGlobalControler::SetPostProcessVolume(engine::Volume* volume) { _postProcessVolume = volume; }

void URPGlobalControler::SetGlobalLightGradient(float t) {
    _globalLightGradient = t;
    // Without a gradient the colour is white, so the lights are still written.
    const engine::Color c = _globalGradient ? _globalGradient->Evaluate(t) : engine::Color::White();
    // Only the side in use is written. If the colour is set while the bulbs are in use and
    // UseGlobalLight is then turned on, the global light shows its earlier colour until this
    // setter runs again.
    if (!_bUseGlobalLight) {
        for (auto& l : _bulbLightList)
            if (l) l->SetColor(c);
    } else if (engine::Light2D* g = _globalLight.Get()) {
        g->SetColor(c);
    }
}

void URPGlobalControler::SetGlobalLightIntensity(float v) {
    _globalLightIntensity = v;
    if (!_bUseGlobalLight) {
        for (auto& l : _bulbLightList)
            if (l) l->SetIntensity(v);
    } else if (engine::Light2D* g = _globalLight.Get()) {
        g->SetIntensity(v);
    }
}

void URPGlobalControler::SetUseGlobalLight(bool v) {
    _bUseGlobalLight = v;
    // The two sides are switched in opposite directions, so one call leaves only one of them lit.
    if (engine::Light2D* g = _globalLight.Get()) g->SetEnabled(v);
    for (auto& l : _bulbLightList)
        if (l) l->SetEnabled(!v);
}

void URPGlobalControler::SetVolumeProfileName(const std::string& name) {
    // The current name returns early, so adding another entry under that name does not change the
    // shown profile.
    if (name == _volumeProfileName) return;
    auto it = std::find_if(_nameVolumeProfile.begin(), _nameVolumeProfile.end(),
                           [&](const NameVolumeProfile& e) { return e.name == name; });
    // The old name is kept when the lookup fails, so the same request can succeed later, once an
    // entry of that name has been added.
    if (it == _nameVolumeProfile.end()) return;
    if (engine::Volume* volume = _postProcessVolume.Get()) volume->SetProfile(it->volumeProfile.Get());
    _volumeProfileName = name;
}

void URPGlobalControler::AddBulbLight(engine::Light2D* light) {
    // Duplicates and null are stored as given. The new light gets only its enabled state from the
    // current mode, not the colour or intensity.
    _bulbLightList.emplace_back(light);
    if (light) light->SetEnabled(!_bUseGlobalLight);
}

void URPGlobalControler::RemoveBulbLight(engine::Light2D* light) {
    // Removes the first match only: a light added twice is still driven after one removal. The
    // removed light keeps its enabled state, colour and intensity.
    auto it = std::find_if(_bulbLightList.begin(), _bulbLightList.end(),
                           [&](const engine::Ref<engine::Light2D>& l) { return l.Get() == light; });
    if (it != _bulbLightList.end()) _bulbLightList.erase(it);
}

void URPGlobalControler::AddNameVolumeProfile(const std::string& name, engine::VolumeProfile* profile) {
    // Entries are appended without a check for the name, and the lookup takes the first match, so
    // a later duplicate does not override an earlier entry.
    _nameVolumeProfile.push_back({name, profile});
}

ENGINE_REGISTER(URPGlobalControler) {
    using U = URPGlobalControler;
    engine::lua::Class<U>("VIror.URPGlobalControler").Base<engine::Behaviour>()
        .Property("_globalLight", &U::GetGlobalLight, &U::SetGlobalLight)
        .Property("_postProcessVolume", &U::GetPostProcessVolume, &U::SetPostProcessVolume)
        .Property("_globalGradient", &U::GetGlobalGradient, &U::SetGlobalGradient)
        .Field("_globalLightGradient", &U::_globalLightGradient)
        .Field("_globalLightIntensity", &U::_globalLightIntensity)
        .Property("globalLightGradient", &U::GetGlobalLightGradient, &U::SetGlobalLightGradient)
        .Property("globalLightIntensity", &U::GetGlobalLightIntensity, &U::SetGlobalLightIntensity)
        .Property("UseGlobalLight", &U::GetUseGlobalLight, &U::SetUseGlobalLight)
        .Property("volumeProfileName", &U::GetVolumeProfileName, &U::SetVolumeProfileName)
        .Method("AddBulbLight", &U::AddBulbLight)
        .Method("RemoveBulbLight", &U::RemoveBulbLight)
        .Method("ClearBulbLightList", &U::ClearBulbLightList)
        .DocumentOnly({"_globalLight", "_postProcessVolume", "_globalGradient"});
    engine::lua::Class<U::NameVolumeProfile>("VIror.URPGlobalControler.NameVolumeProfile")
        .Constructor<>()
        .Field("name", &U::NameVolumeProfile::name)
        .Property("volumeProfile", [](const U::NameVolumeProfile& n) { return n.volumeProfile.Get(); },
                  [](U::NameVolumeProfile& n, engine::VolumeProfile* p) { n.volumeProfile = p; });
}

}  // namespace VIror
