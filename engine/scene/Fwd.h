#pragma once
// Forward declarations of the public classes of engine/scene (scenes and templates), for headers
// that only name them. Include the class's own header to use one.
#include "engine/assets/AssetType.h"

namespace engine {

class SceneDocument;
class SceneManager;

template <AssetType Type>
class DocumentAsset;
using SceneAsset = DocumentAsset<AssetType::Scene>;
using Template = DocumentAsset<AssetType::Template>;

}  // namespace engine
