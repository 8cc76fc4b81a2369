#pragma once
// What the road and the wall edit states share (they differ only in the names of their brush,
// tag, layer, preview tiles and messages, given by Kind). A stroke runs from the pressed cell to
// the cell under the finger along a grid path that avoids the cells where the brush may not go;
// it is previewed while the finger moves and written at the release into the private copy of the
// layer and onto the live tilemap. A stroke whose cells all hold the brush type already erases
// them instead. Each handled move re-searches the whole stroke. Main thread only.
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "XGame/Scene_Home/State/XSceneStateBase.h"
#include "XGame/Scene_Home/State/detail/EditCopy.h"
#include "engine/base/Object.h"
#include "engine/math/Vector.h"
#include "engine/tilemap/Fwd.h"

namespace VIror {

class ASeeker;
class AstartFinder;
class MainScene;
class MainSceneBlock;

class XSceneStateModifyLine : public XSceneStateBase {
public:
    struct Kind {
        int tag;
        engine::Ref<engine::TileBase>* brush;
        engine::Ref<engine::TileBase>* previewTile;
        const char* previewLayer;
        const char* missingBrush;
        bool wallLayer;
    };

    void Enter() override;
    void Leave() override;
    void OnTouchBegin(SceneInputEvent& evt) override;
    bool OnTouchMove(SceneInputEvent& evt) override;
    void OnTouchEnd(SceneInputEvent& evt) override;

    // [block index, new value] per written cell that differs from the live layer; null after Leave.
    std::optional<std::vector<int>> GetChangedIndexList() const;
    // Block index -> whether the stroke would erase it, one entry per stroke cell; null after Leave.
    std::optional<std::map<int, bool>> GetPreViewList() const;
    // Forgets the written cells and copies the live layer afresh.
    void ClearDirtyTileList();
    const std::vector<engine::Vector3Int>& GetStroke() const { return _previewPosList; }

    // The brush type: the byte of a rule-tile brush's user data; 0 for no brush or another tile.
    int BrushType() const;
    // The cell weight of the path search: -1 where the brush may not go, else 0.
    int CheckWeight(int index) const;

protected:
    explicit XSceneStateModifyLine(Kind kind) : _kind(kind) {}

private:
    bool IsValidPos(engine::Vector3Int cell) const;
    const ByteArray& LiveLayer() const;
    bool AllHoldBrush(int type) const;
    void Redraw(engine::Vector3Int s, engine::Vector3Int e);

    Kind _kind;
    engine::Ref<MainScene> _currentScene;
    MainSceneBlock* _sceneBlock = nullptr;  // owned by the scene
    engine::Ref<engine::Tilemap> _tilemap;
    engine::Vector3Int _lastCellPosition{0, 0, -100};
    engine::Vector3Int _startCellPosition;
    bool _bStartCellValid = false;
    engine::Ref<engine::Tilemap> _preViewTilemap;
    std::vector<engine::Vector3Int> _previewPosList;
    std::vector<engine::Vector3Int> _pathScratch;
    detail::EditCopy _copy;  // with the dirty set
    std::shared_ptr<AstartFinder> _astartFinder;
    std::shared_ptr<ASeeker> _astartSeeker;
};

}  // namespace VIror
