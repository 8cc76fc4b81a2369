#pragma once
// The decoration records of a streamed scene: the template of each asset index, the packed
// component data entries, and one PrefabInfo per decoration.
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Geometry.h"
#include "engine/math/Vector.h"

namespace VIror {

// One decoration: its template (an index into assetPaths), its component data (an index into
// prefabInsDatas, -1 for none) and where it stands. With visible false the instance is created and
// kept inactive.
struct PrefabInfo {
    int assetIndex = 0;
    int dataIndex = -1;
    engine::Vector3 position;
    engine::Vector3 scale{1, 1, 1};
    engine::Quaternion rotation;
    bool visible = true;
};

class ScenePrefabInfo {
public:
    template <class T>
    using List = std::shared_ptr<std::vector<T>>;
    // Asset keys of the object templates; a position in this list is an asset index.
    List<std::string> assetPaths = std::make_shared<std::vector<std::string>>();
    // Packed component data entries (ChunkLoadParser).
    List<std::string> prefabInsDatas = std::make_shared<std::vector<std::string>>();
    List<PrefabInfo> prefabInsList = std::make_shared<std::vector<PrefabInfo>>();
};

}  // namespace VIror
