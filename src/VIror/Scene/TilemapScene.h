#pragma once
// The component at the root of a tilemap scene. It owns the scene's isometric grid and its named
// tilemaps, its SceneCamera, the touch-event handler, the scene's byte grid (SceneBlock) and its
// path finder; it makes itself the current scene when enabled and binds the camera's touch
// callbacks to its handler; it keeps the registries of touch targets and the walkable objects,
// and converts between cells, grid-local, world and screen positions (cells 1 x 0.5, see
// engine::Grid). Subclasses (the home city, the world map) override the virtual steps and call
// the base. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/assets/Fwd.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/math/Geometry.h"
#include "engine/tilemap/Fwd.h"

namespace VIror {

class AstartFinder;
class GearActiveGroupMgr;
class ITouchTarget;
class ITouchTargetCell;
class SceneBlock;
class SceneCamera;
class SceneEventHandler;
class SceneObjectComp;
class XBinaryReader;

class TilemapScene : public engine::Behaviour {
public:
    TilemapScene();
    ~TilemapScene() override;
    const char* GetTypeName() const override { return "TilemapScene"; }

    // Fields set on the component in the scene (before it first becomes active).
    void SetGridField(engine::Grid* grid);
    void SetSceneData(engine::TextAsset* data);
    void SetSceneCameraField(SceneCamera* camera);
    engine::TextAsset* GetSceneData() const;

    SceneCamera* GetSceneCamera() const;
    engine::Grid* GetGrid() const;
    engine::GameObject* GetDynamicRoot() const { return _dynamicRootNode.Get(); }
    // The gear manager on this scene's object, taken when the scene is made (null without one).
    GearActiveGroupMgr* GetGearActiveGroupMgr() const;
    SceneBlock* GetSceneBlock() const { return _sceneBlock.get(); }
    AstartFinder* GetAstartFinder() const { return _aFinder.get(); }
    // Shared with scripts, which may keep them past the scene's destruction.
    const std::shared_ptr<SceneBlock>& GetSceneBlockShared() const { return _sceneBlock; }
    const std::shared_ptr<AstartFinder>& GetAstartFinderShared() const { return _aFinder; }
    SceneEventHandler* GetEventHandler() const { return _eventHandler.get(); }

    bool mbShowMoveBlock = false;

    void Awake() override;
    void OnDestroy() override;
    void OnEnable() override;
    void OnDisable() override;

    // Binds (true) or unbinds (false) the camera's seven touch callbacks to the handler's
    // virtual operations.
    virtual void OnSetInputEvent(bool enable);
    // Reads _sceneData into a new SceneBlock and hands its layer to the finder. Damaged data
    // (short, negative or overflowing sizes) leaves the scene without a block and the finder
    // without a grid, with one error logged.
    virtual void LoadSceneData();
    // The object under a screen position (pixels): point targets first, then cell targets.
    virtual engine::GameObject* GetScreenTarget(engine::Vector3 screenPos, int mask);
    virtual engine::GameObject* GetTouchTarget(engine::Vector3 wolrdPos, int mask);
    virtual engine::GameObject* GetTouchTargetByCell(engine::Vector3Int cellpos, int mask);

    // The tilemap on the grid child found by name ("a/b" for a path); null when absent.
    engine::Tilemap* GetTilemap(const std::string& name) const;
    engine::TilemapRenderer* GetTilemapRenderer(const std::string& name) const;
    // The tilemap of that name, made under the grid when absent; its renderer then takes the
    // sorting layer, the order and the top-right draw order.
    engine::Tilemap* NewTilemap(const std::string& name, int sortLayerId, int sortOrder);
    // Puts tile (null clears) on every listed cell of the named tilemap.
    void SetTiles(const std::string& name, const std::vector<engine::Vector3Int>& cells, engine::TileBase* tile);

    void AddTouchTarget(ITouchTarget* target);
    void RemoveTouchTarget(ITouchTarget* target);
    void AddTouchTargetCell(ITouchTargetCell* target);
    void RemoveTouchTargetCell(ITouchTargetCell* target);

    void AddWalkableObject(SceneObjectComp* obj);
    void RemoveWalkableObject(SceneObjectComp* obj);
    // The first listed object (in order of addition) whose cell bounds contain the cell.
    SceneObjectComp* GetWalkableObject(engine::Vector3Int pos) const;
    bool IsWalkableListed(const SceneObjectComp* obj) const;

    engine::Vector3 CellToLocal(engine::Vector3Int position) const;
    engine::Vector3 CellToLocalCenter(engine::Vector3Int position) const;
    engine::Vector3 GetCellCenterLocal(engine::Vector3Int position) const;
    engine::Vector3 GetCellCenterWorld(engine::Vector3Int position) const;
    engine::Vector3Int LocalToCell(engine::Vector3 position) const;
    engine::Vector3 LocalToWorld(engine::Vector3 position) const;
    engine::Vector3 WorldToLocal(engine::Vector3 position) const;
    engine::Vector3Int WorldToCell(engine::Vector3 position) const;
    engine::Vector3 CellToWorld(engine::Vector3Int position) const;
    engine::Vector3 CellToScreen(engine::Vector3Int position) const;
    engine::Vector3 WorldToScreen(engine::Vector3 position) const;
    engine::Vector3 ScreenToWorld(engine::Vector3 position) const;
    engine::Vector3Int ScreenToCell(engine::Vector3 position) const;
    engine::Vector3 ScreenToLocal(engine::Vector3 position) const;

protected:
    // For a subclass that binds a handler of its own in OnSetInputEvent.
    void SetEventHandler(std::unique_ptr<SceneEventHandler> handler);
    // The handler OnSetInputEvent binds the camera's touches to (the pinch always goes to the
    // plain handler, GetEventHandler); a subclass routes the touches elsewhere by overriding it.
    virtual SceneEventHandler* GetTouchHandler() const { return _eventHandler.get(); }
    // For a subclass that reads a richer block in LoadSceneData.
    void SetSceneBlock(std::shared_ptr<SceneBlock> block) { _sceneBlock = std::move(block); }
    // A little-endian reader over the scene data asset; null without one, or after one logged error
    // naming the asset when its block record is damaged.
    std::unique_ptr<XBinaryReader> OpenSceneData() const;
    // Checks a block record at offset of bytes; false with the reason when it is damaged.
    static bool CheckBlockRecord(const std::string& bytes, size_t offset, std::string& why);

    engine::Ref<engine::Grid> _grid;
    engine::Ref<engine::TextAsset> _sceneData;
    engine::Ref<SceneCamera> _sceneCamera;

private:
    struct PointEntry {
        ITouchTarget* target;
        engine::Ref<engine::Object> life;  // set when the target is an engine object
        bool weak;
        bool hasRect = false;  // rect holds the target's hit rectangle as of the last filing
        engine::Rect rect;
        // The next entry whose target's object has the same transform (or kNoEntry).
        std::uint32_t nextSameTransform = 0;
    };
    // The point targets' rectangles filed in a grid of world cells (TilemapScene.cpp).
    class TouchGrid;
    struct CellEntry {
        ITouchTargetCell* target;
        engine::Ref<engine::Object> life;
        bool weak;
    };
    std::vector<PointEntry> _touchTargetList;
    // The point entries' rectangles are filed in _touchGrid and follow the placement log from
    // _touchLogAt on; the whole list is filed again after any change of the list itself.
    std::unique_ptr<TouchGrid> _touchGrid;
    bool _touchRectsValid = false;
    std::uint64_t _touchLogAt = 0;
    std::unordered_map<const engine::Transform*, std::uint32_t> _touchByTransform;  // first entry
    std::vector<std::uint32_t> _touchCandidates;
    void FileAllTouchTargets();
    void FileTouchTarget(std::uint32_t index);
    void FollowTouchTargetMoves();
    std::vector<CellEntry> _touchTargetCellList;
    engine::Ref<engine::GameObject> _dynamicRootNode;
    engine::Ref<GearActiveGroupMgr> _gearActiveGroupMgr;
    std::unique_ptr<SceneEventHandler> _eventHandler;
    std::shared_ptr<SceneBlock> _sceneBlock;
    std::shared_ptr<AstartFinder> _aFinder;
    std::vector<engine::Ref<SceneObjectComp>> _walkableObjectList;
    bool _touchListDirty = false;
    bool _touchCellListDirty = false;
    // The handler the callbacks are bound to, so unbinding matches what was bound.
    SceneEventHandler* m_boundHandler = nullptr;
    SceneEventHandler* m_boundPinch = nullptr;
    engine::Ref<SceneCamera> m_boundCamera;
};

}  // namespace VIror
