#pragma once
// Grid path searches on a tilemap scene for the scripts and for tests, marking cells of its own
// tilemap. It searches through the seeker wrapper the scripts give it; in a scene that runs
// without the game it makes a hexagonal debug wrapper over the current tilemap scene and searches
// and marks its own start to end path at once. Destroying it clears its tilemap. Main thread only.
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/math/Vector.h"
#include "engine/tilemap/Fwd.h"

namespace VIror {

class ASeekerWarpper;

class AStartTilemap : public engine::Behaviour {
public:
    using CellList = std::vector<engine::Vector3Int>;

    AStartTilemap();
    const char* GetTypeName() const override { return "AStartTilemap"; }

    engine::Vector3Int GetStartPos() const { return _startPos; }
    void SetStartPos(engine::Vector3Int p) { _startPos = p; }
    engine::Vector3Int GetEndPos() const { return _endPos; }
    void SetEndPos(engine::Vector3Int p) { _endPos = p; }
    engine::TileBase* GetPreviewTile() const;
    void SetPreviewTile(engine::TileBase* tile);
    engine::Tilemap* GetTilemap() const;
    void SetTilemap(engine::Tilemap* tilemap);
    int GetSearchMaxStep() const { return _searchMaxStep; }
    void SetSearchMaxStep(int steps) { _searchMaxStep = steps; }
    const std::shared_ptr<ASeekerWarpper>& GetSeekerWarpper() const { return _seekerWrapper; }
    void SetSeekerWarpper(std::shared_ptr<ASeekerWarpper> wrapper) { _seekerWrapper = std::move(wrapper); }

    // The path in the component's one result list (each cell's weight in z), overwritten by the
    // next search; null without a tilemap or a seeker wrapper. bSetTile marks it at z 0.
    const std::shared_ptr<CellList>& FindPath(engine::Vector3Int startPos, engine::Vector3Int endPos, bool bSetTile);

    // Marking; all do nothing without a tilemap. The preview tile goes at z 0, the others at the
    // cells as given.
    void SetPreviewTile(const CellList& tileList);
    void SetSinglePreviewTile(engine::Vector3Int pos);
    void ClearSinglePreviewTile(engine::Vector3Int pos);
    void SetSingleTile(engine::Vector3Int pos, engine::TileBase* tile);
    void ClearSingleTile(engine::Vector3Int pos);
    void SetTile(const CellList& tileList, engine::TileBase* tile);
    void ClearTile(const CellList& tileList);

    // Without the game: the debug wrapper over the current tilemap scene and the marked search;
    // with no current scene one logged error and nothing else.
    void Awake() override;
    void OnDestroy() override;

private:
    engine::Vector3Int _startPos;
    engine::Vector3Int _endPos;
    engine::Ref<engine::TileBase> _previewTile;
    engine::Ref<engine::Tilemap> _tilemap;
    int _searchMaxStep = 5000;
    std::shared_ptr<ASeekerWarpper> _seekerWrapper;
    std::shared_ptr<CellList> _retList;
};

}  // namespace VIror
