// ScenePrefabInfo and PrefabInfo are header-only; this file holds their script registration.
#include "XGame/Chunk/ScenePrefabInfo.h"

#include "engine/lua/Register.h"

namespace VIror {

// The quoted names are the contract with the scripts: renaming a C++ member is free, changing a
// string is not.
ENGINE_REGISTER(ScenePrefabInfo) {
    engine::lua::ValueClass<PrefabInfo>("VIror.PrefabInfo")
        .Constructor<>()
        .Field("assetIndex", &PrefabInfo::assetIndex)
        .Field("dataIndex", &PrefabInfo::dataIndex)
        .Field("position", &PrefabInfo::position)
        .Field("scale", &PrefabInfo::scale)
        .Field("rotation", &PrefabInfo::rotation)
        .Field("visible", &PrefabInfo::visible);
    // The three members are shared pointers to vectors, and a newly constructed object holds empty
    // lists, not null ones.
    engine::lua::Class<ScenePrefabInfo>("VIror.ScenePrefabInfo")
        .Constructor<>()
        .Field("assetPaths", &ScenePrefabInfo::assetPaths)
        .Field("prefabInsDatas", &ScenePrefabInfo::prefabInsDatas)
        .Field("prefabInsList", &ScenePrefabInfo::prefabInsList);
}

}  // namespace VIror
