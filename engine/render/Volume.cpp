/*
 * Registers Volume and VolumeProfile with the Lua bridge, so scripts can create a named profile
 * and assign it to a volume.
 */
#include "engine/render/Volume.h"

#include "engine/lua/Register.h"

#include <memory>

#include "engine/render/ObjectStore.h"

namespace engine {

ENGINE_REGISTER(Volume) {
    lua::Class<VolumeProfile>("engine.Rendering.VolumeProfile").Base<Object>()
        .Constructor([](std::string name) { return ObjectStore::Adopt(std::make_unique<VolumeProfile>(std::move(name))); });
    // Both property names share one getter and setter, so they read and write the same profile.
    lua::Class<Volume>("engine.Rendering.Volume").Base<Behaviour>()
        .Property("profile", &Volume::GetProfile, &Volume::SetProfile)
        .Property("sharedProfile", &Volume::GetProfile, &Volume::SetProfile);
}

}  // namespace engine
