#pragma once
// Reading the JSON of tile assets (Tile, RuleTile); engine/tilemap only.
#include <string>

#include <nlohmann/json.hpp>

#include "engine/assets/AssetFactory.h"
#include "engine/base/Error.h"
#include "engine/base/Json.h"
#include "engine/render/Sprite.h"

namespace engine::detail {

// The asset's JSON object, or an error naming the asset.
inline nlohmann::json ParseTileJson(const char* kind, const std::string& path, const std::string& bytes) {
    auto j = ParseJson(bytes, std::string(kind) + " '" + path + "'");
    if (!j.is_object()) throw Error(std::string(kind) + " '" + path + "': not a JSON object");
    return j;
}

// The sprite named by field, null when the field is absent; an error when it names no sprite of
// the same bundle.
inline Sprite* TileSprite(const nlohmann::json& j, const char* field, const char* kind, const std::string& path,
                          AssetLoadContext& context) {
    if (!j.contains(field)) return nullptr;
    if (!j[field].is_string()) throw Error(std::string(kind) + " '" + path + "': '" + field + "' must be an asset path");
    const std::string spritePath = j[field].get<std::string>();
    auto* sprite = dynamic_cast<Sprite*>(context.Load(spritePath, AssetType::Sprite));
    if (!sprite)
        throw Error(std::string(kind) + " '" + path + "': sprite '" + spritePath + "' is not in bundle '" +
                    context.GetSourceName() + "'");
    return sprite;
}

}  // namespace engine::detail
