#pragma once
// Keeps the decoration objects of a large 2D scene alive only around an orthographic camera. The
// scene rectangle (the 2D box collider on the manager's own object) is cut into a grid of equal
// chunks; each frame the manager works out which chunks the camera sees (with a margin), creates
// the decorations of chunks that come into view from their templates (one asynchronous load and
// one held claim per template), restores their packed component data, deactivates the decorations
// of chunks that leave the view and destroys them after PrefabDestoryTime seconds of game time out
// of view. Creation is spread over frames: at most InstantiateBudget seconds of real time per frame;
// a record that comes alone is created at once.
//
// Each decoration record is in exactly one state (idle, waiting for its asset, queued for
// instantiation, live), so it is never queued or created twice and every template claim is given
// back exactly once. Positions outside the scene rectangle belong to no chunk: such decorations are
// never streamed, and a moving object's part outside the rectangle is in no chunk.
//
// Moving objects (ChunkDynObject) are filed under the chunks their bounds touch and told when they
// enter and leave the visible chunks. Operations made from inside a visibility callback are queued
// and done at the start of the next frame step. Nothing here logs. Main thread only.
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "VIror/Core/AssetManager/AssetObjectRef.h"
#include "VIror/Core/AssetManager/AssetsLoadCallback.h"
#include "XGame/Chunk/ChunkDynObject.h"
#include "XGame/Chunk/ScenePrefabInfo.h"
#include "engine/core/Behaviour.h"
#include "engine/render/Fwd.h"

namespace VIror {

class ChunkDynObject;

class ChunkLoadMgr : public engine::Behaviour {
public:
    // Seconds of game time between a decoration leaving the view and its destruction; one value
    // for all managers.
    static float PrefabDestoryTime;
    // Real seconds of instantiation per frame.
    static constexpr float InstantiateBudget = 0.005f;
    // Ratios of a chunk at which the view takes in the neighbouring chunk.
    static constexpr float LowMargin = 0.33f, HighMargin = 0.66f;
    // The chunk key of positions outside the grid: never visible.
    static constexpr int OutsideChunk = -1;

    ChunkLoadMgr();
    ~ChunkLoadMgr() override;
    const char* GetTypeName() const override { return "ChunkLoadMgr"; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnDestroy() override;

    bool AddDynObject(ChunkDynObject* obj);
    bool RemoveDynObject(ChunkDynObject* obj);
    bool RefreshDynObject(ChunkDynObject* obj);

    // The records are bucketed by chunk once, at creation; asset paths and data entries are looked
    // up by index in the record current at each load or instantiation.
    const std::shared_ptr<ScenePrefabInfo>& GetScenePrefabInfo() const { return _scenePrefabInfo; }
    void SetScenePrefabInfo(std::shared_ptr<ScenePrefabInfo> info) { _scenePrefabInfo = std::move(info); }

    // Scene-set members.
    bool _showGrid = true;
    engine::Camera* GetOrthCamera() const;
    void SetOrthCamera(engine::Camera* camera);
    engine::Vector2Int _chunkCount{1, 1};

    // The grid (after creation).
    void GetChunkXY(engine::Vector3 worldPos, int& chunkx, int& chunky) const;
    int GetChunkIndex(int x, int y) const { return x + y * _chunkCount.x; }
    // Appends the keys of the chunks a world box touches (rows upward, x ascending), skipping keys
    // already in the list.
    void GetChunkRangeIndex(const engine::Bounds& box, std::vector<int>& list) const;
    bool IsChunkVisible(int chunkIndex) const;
    // Whether the manager streams at all: it has its box collider and a rectangle of some size.
    bool HasGrid() const { return _gridValid; }
    engine::Vector2 GetChunkSize() const { return _chunkSize; }
    engine::Vector2 GetSceneBeginPos() const { return _sceneBeginPos; }
    engine::RectInt GetViewChunkRect() const { return _viewChunkRect; }

    // Diagnostics: decorations with an instance, records per state, claims per asset index.
    int InstanceCount() const;
    int WaitingCount() const { return static_cast<int>(_readyLoadList.size()); }
    int QueuedCount() const { return static_cast<int>(_readyInstantList.size()); }
    int UnloadPendingCount() const { return static_cast<int>(_readyUnloadList.count); }
    int AssetRefCount(int assetIndex) const;
    bool AssetSlotUsed(int assetIndex) const;

    // The real-time clock of the instantiation budget (tests replace it; null restores the engine's).
    static void SetRealtimeClock(std::function<float()> clock);

private:
    enum class RecordState : uint8_t { Idle, Waiting, Queued, Live };
    struct RuntimePrefabInfo {
        PrefabInfo prefabInfo;
        engine::Ref<engine::GameObject> prefabInstance;
        float beginUnloadTime = 0;
        int chunkRefCount = 0;
        RecordState state = RecordState::Idle;
        bool unloadPending = false;  // left the view; in _readyUnloadList
        int prevUnload = -1, nextUnload = -1;
    };
    struct PrefebAsset {
        bool used = false;  // the slot exists: its asset is held or requested
        AssetObjectRef assetObj;
        int refCount = 0;  // records queued or live
        int waiting = 0;   // records waiting for the load
        std::string requestedPath;  // the key the load was asked with
    };

    void InitSceneChunk();
    void InitScenePrefabs();
    void ComputeViewRange(engine::RectInt& range) const;
    void OnChunkVisible(int x, int y);
    void OnChunkInvisible(int x, int y);
    void BeginLoadPrefabInfo(int record);
    void OnAssetsLoad(const std::string& name, AssetObject* assetObject, const std::any& assetIndex);
    void FinishLoadPrefabInfo(int record);
    bool InstantiatePrefabAsync();
    void StartInstantiation();
    void BeginUnloadPrefabInfo(int record);
    void FinishUnloadPrefabInfo(int record);
    void ReleaseSlotIfUnused(int assetIndex);
    AssetsLoadCallback LoadCallback();
    PrefebAsset* Slot(int assetIndex);
    bool DataValid(int dataIndex) const;

    // Dynamic objects.
    friend class ChunkDynObject;
    void UpdateDynObjects();
    void CallVisible(ChunkDynObject* obj, bool visible);
    void DynObjectsEnter(int key);
    void DynObjectsLeave(int key);
    bool Deferring(const ChunkDynObject* obj) const { return _callbackDepth > 0 || obj->actionLocked; }
    static void EraseOne(std::vector<ChunkDynObject*>& list, ChunkDynObject* obj);
    void ReleaseQueuedForPool();

    engine::Ref<engine::Camera> _orthCamera;
    std::shared_ptr<ScenePrefabInfo> _scenePrefabInfo;
    engine::Vector2 _chunkSize, _sceneSize, _sceneBeginPos;
    bool _gridValid = false;
    std::vector<int> _chunkViewState = std::vector<int>(1, 0);
    engine::RectInt _viewChunkRect;
    bool _viewRangeValid = false;  // the chunks in state 1 all lie in _viewChunkRect

    std::vector<RuntimePrefabInfo> _records;  // one per PrefabInfo, in list order
    std::unordered_map<int, std::vector<int>> _chunk2PrefabList;
    std::vector<int> _readyLoadList, _readyInstantList;
    // Records that left the view, oldest first, linked through the records themselves (game time
    // only grows, so appending keeps them in the order of their times). A record that comes back is
    // unlinked at once; the sweep stops at the first record still inside the delay, so a frame
    // costs what expires, not what waits, and nothing is allocated.
    struct UnloadList {
        int head = -1, tail = -1, count = 0;
    } _readyUnloadList;
    void UnlinkUnload(int record);
    std::vector<PrefebAsset> _prefabAssetList = std::vector<PrefebAsset>(1);
    bool _routineRunning = false;
    float _routineStamp = 0;
    bool _routineResumed = false;
    int _pauseFrame = -1;
    // Records that come in together (one visibility pass, one load answer) are all queued before
    // the routine starts, so the budget spreads them over frames.
    int _batchDepth = 0;

    std::unordered_map<int, std::vector<ChunkDynObject*>> _chunk2DynObjList;
    std::vector<ChunkDynObject*> _addDynObjList, _removeDynObjList, _refreshDynObjList;
    std::vector<ChunkDynObject*> _workingDynObjList;  // the queue being worked off
    std::vector<int> _scratchKeys, _scratchRecords;
    int _callbackDepth = 0;
};

}  // namespace VIror
