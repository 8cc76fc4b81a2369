/*
 * Streams a scene's prefabs in and out by camera view. Awake measures the chunk grid and files
 * each prefab record under the chunk of its position. Each Update turns the camera view into a
 * chunk rectangle and compares it with the stored chunk states. A chunk coming into view loads its
 * records' templates, which a time-budgeted coroutine turns into instances. A chunk going out of
 * view hides its records, and Update destroys those that stay hidden long enough. Moving objects
 * are filed in the same grid and told when they come into or leave view; changes made inside those
 * callbacks wait for the next Update.
 */
#include "XGame/Chunk/ChunkLoadMgr.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "VIror/Core/AssetManager/AssetManager.h"
#include "XGame/Chunk/ChunkLoadParser.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/lua/Register.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/scene/DocumentAsset.h"
#include "engine/scene/Instantiate.h"

namespace VIror {

// Seconds a record stays hidden before its instance and its claim on the template are given up.
// The value is shared by all managers and read at each check, so a change also affects records
// that are already waiting.
float ChunkLoadMgr::PrefabDestoryTime = 30.0f;

namespace {

// The function-local static is built on first use, so a clock can be set at any point of start-up.
std::function<float()>& RealtimeClock() {
    static std::function<float()> clock;
    return clock;
}

float Realtime() {
    const auto& clock = RealtimeClock();
    return clock ? clock() : engine::Time::GetRealtimeSinceStartup();
}

// floor(v) as an int, kept far inside int range so that any float converts safely.
int FloorToInt(float v) {
    // Floor instead of a plain cast, which rounds toward zero: -0.5 must give -1, or a point just
    // left of the grid would count as column 0.
    const float f = std::floor(v);
    if (!(f > -1e9f)) return -1000000000;  // also NaN
    if (f > 1e9f) return 1000000000;
    return static_cast<int>(f);
}

// Removes every entry equal to value and keeps the order of the rest, unlike EraseOne, which takes
// out a single entry.
template <class T>
void EraseValue(std::vector<T>& list, const T& value) {
    list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

}  // namespace

// An empty function brings back the engine's own clock.
void ChunkLoadMgr::SetRealtimeClock(std::function<float()> clock) { RealtimeClock() = std::move(clock); }

ChunkLoadMgr::ChunkLoadMgr() = default;
ChunkLoadMgr::~ChunkLoadMgr() = default;

engine::Camera* ChunkLoadMgr::GetOrthCamera() const { return _orthCamera.Get(); }
void ChunkLoadMgr::SetOrthCamera(engine::Camera* camera) { _orthCamera = camera; }

void ChunkLoadMgr::Awake() {
    // The grid comes first: InitScenePrefabs needs the chunk size to file the records.
    InitSceneChunk();
    InitScenePrefabs();
}

void ChunkLoadMgr::InitSceneChunk() {
    // At least one chunk per axis, so the divisions below never divide by zero.
    _chunkCount.x = std::max(_chunkCount.x, 1);
    _chunkCount.y = std::max(_chunkCount.y, 1);
    // Stays false without a collider or with a flat one. GetChunkXY then places everything
    // outside, and Update stops after the queued dynamic objects.
    _gridValid = false;
    auto* collider = GetGameObject()->GetComponent<engine::BoxCollider2D>();
    if (collider) {
        const engine::Bounds b = collider->GetBounds();
        // A box with center (50, 20) and extents (50, 20) split into 10 by 4 chunks begins at (0,
        // 0), has size (100, 40) and gives chunks of 10 by 10.
        _sceneBeginPos = {b.center.x - b.extents.x, b.center.y - b.extents.y};
        _sceneSize = {b.extents.x * 2, b.extents.y * 2};
        _chunkSize = {_sceneSize.x / static_cast<float>(_chunkCount.x), _sceneSize.y / static_cast<float>(_chunkCount.y)};
        _gridValid = _chunkSize.x > 0 && _chunkSize.y > 0 && std::isfinite(_chunkSize.x) && std::isfinite(_chunkSize.y);
    }
    // Multiplied as long long because two large counts could overflow an int, and chunk keys are
    // ints.
    const long long cells = static_cast<long long>(_chunkCount.x) * _chunkCount.y;
    if (cells > INT_MAX) _gridValid = false;
    // One entry per chunk, looked up by GetChunkIndex: 0 while out of view, 1 while in view.
    if (_gridValid && static_cast<long long>(_chunkViewState.size()) != cells)
        _chunkViewState.assign(static_cast<size_t>(cells), 0);
    _viewRangeValid = false;
}

void ChunkLoadMgr::InitScenePrefabs() {
    if (!_scenePrefabInfo) return;
    const ScenePrefabInfo& info = *_scenePrefabInfo;
    // One empty slot per template path; a record's assetIndex selects both the path and the slot.
    _prefabAssetList.assign(info.assetPaths ? info.assetPaths->size() : 0, PrefebAsset{});
    _records.clear();
    _chunk2PrefabList.clear();
    if (!info.prefabInsList) return;
    _records.reserve(info.prefabInsList->size());
    for (const PrefabInfo& p : *info.prefabInsList) {
        // The other lists refer to a record by this index. A record is therefore added even when
        // it lies in no chunk, which keeps the indices in step with prefabInsList.
        const int index = static_cast<int>(_records.size());
        _records.push_back(RuntimePrefabInfo{p, {}, 0, 0, RecordState::Idle, false, -1, -1});
        if (!_gridValid) continue;
        int x, y;
        GetChunkXY(p.position, x, y);
        if (x < 0 || y < 0 || x >= _chunkCount.x || y >= _chunkCount.y) continue;  // outside the rectangle
        // A record is filed by its position alone, not by its size, so it belongs to one chunk at
        // most and its chunkRefCount moves between 0 and 1.
        _chunk2PrefabList[GetChunkIndex(x, y)].push_back(index);
    }
}

void ChunkLoadMgr::GetChunkXY(engine::Vector3 worldPos, int& chunkx, int& chunky) const {
    if (!_gridValid) {
        chunkx = chunky = OutsideChunk;
        return;
    }
    // With chunks 10 wide, 10 columns and the grid beginning at x = 0, x = 35 gives column 3, x =
    // 100 gives 10 and is pulled back to 9, and x = 101 stays 10. Results outside the grid are
    // possible, so callers have to check or clamp them.
    const float qx = (worldPos.x - _sceneBeginPos.x) / _chunkSize.x;
    const float qy = (worldPos.y - _sceneBeginPos.y) / _chunkSize.y;
    chunkx = FloorToInt(qx);
    chunky = FloorToInt(qy);
    // The rectangle's upper and right borders belong to its last chunks.
    if (chunkx == _chunkCount.x && qx == static_cast<float>(_chunkCount.x)) --chunkx;
    if (chunky == _chunkCount.y && qy == static_cast<float>(_chunkCount.y)) --chunky;
}

void ChunkLoadMgr::GetChunkRangeIndex(const engine::Bounds& box, std::vector<int>& list) const {
    // Keys are appended to whatever the list already holds, so callers pass an empty list to get
    // just this box.
    if (!_gridValid) return;
    int x0, y0, x1, y1;
    GetChunkXY(box.Min(), x0, y0);
    GetChunkXY(box.Max(), x1, y1);
    // Each end is clamped on one side only. A box spanning columns 12 to 14 of a 10-column grid
    // becomes 12 to 9, and the loops add nothing.
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, _chunkCount.x - 1);
    y1 = std::min(y1, _chunkCount.y - 1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            // Keys come out row by row in a fixed order, which lets RefreshDynObject compare two
            // lists with a plain ==.
            const int key = GetChunkIndex(x, y);
            if (std::find(list.begin(), list.end(), key) == list.end()) list.push_back(key);
        }
}

bool ChunkLoadMgr::IsChunkVisible(int chunkIndex) const {
    // Any key is accepted; one outside the grid counts as not visible.
    if (chunkIndex < 0 || chunkIndex >= static_cast<int>(_chunkViewState.size())) return false;
    return _chunkViewState[static_cast<size_t>(chunkIndex)] == 1;
}

int ChunkLoadMgr::InstanceCount() const {
    int n = 0;
    // Hidden instances count too, since deactivating one leaves its reference in place.
    for (const RuntimePrefabInfo& r : _records) n += r.prefabInstance ? 1 : 0;
    return n;
}

int ChunkLoadMgr::AssetRefCount(int assetIndex) const {
    if (assetIndex < 0 || assetIndex >= static_cast<int>(_prefabAssetList.size())) return 0;
    // Counts records that are queued or live. Those still waiting for the load are held in the
    // slot's separate waiting count.
    return _prefabAssetList[static_cast<size_t>(assetIndex)].refCount;
}

bool ChunkLoadMgr::AssetSlotUsed(int assetIndex) const {
    if (assetIndex < 0 || assetIndex >= static_cast<int>(_prefabAssetList.size())) return false;
    // True from the first request until the last claim is gone, so also while the load is pending
    // or after it failed.
    return _prefabAssetList[static_cast<size_t>(assetIndex)].used;
}

// ---- the frame step ----

void ChunkLoadMgr::Update() {
    // Without a camera nothing advances: queued dynamic-object changes and expired records wait as
    // well.
    if (!_orthCamera) return;
    // Runs before the view pass, so queued objects are filed against the chunk states of the last
    // frame, and the pass below then updates their counts with the others.
    UpdateDynObjects();
    if (!_gridValid) return;

    engine::RectInt range;
    ComputeViewRange(range);
    // Both ends are inclusive: a width of 0 means one column, and a negative width means the view
    // misses the grid.
    const int minX = range.x, minY = range.y, maxX = range.x + range.width, maxY = range.y + range.height;
    const bool rangeValid = minX <= maxX && minY <= maxY;

    // Chunks in state 1 all lie in the last range, so the pass walks only the rows and columns of
    // the old and the new range together, in chunk-index order.
    int wx0 = INT_MAX, wy0 = INT_MAX, wx1 = INT_MIN, wy1 = INT_MIN;
    // Widens the walked rectangle to include the given one. If neither range is valid, the start
    // values remain and the loops below do not run.
    auto take = [&](int x0, int y0, int x1, int y1) {
        wx0 = std::min(wx0, x0), wy0 = std::min(wy0, y0), wx1 = std::max(wx1, x1), wy1 = std::max(wy1, y1);
    };
    if (_viewRangeValid)
        take(_viewChunkRect.x, _viewChunkRect.y, _viewChunkRect.x + _viewChunkRect.width,
             _viewChunkRect.y + _viewChunkRect.height);
    if (rangeValid) take(minX, minY, maxX, maxY);
    _viewChunkRect = range;
    _viewRangeValid = rangeValid;
    // While this is above 0, newly queued records do not start the routine. It is started once
    // after the pass, when the whole batch is queued.
    ++_batchDepth;
    for (int cy = wy0; cy <= wy1; ++cy) {
        for (int cx = wx0; cx <= wx1; ++cx) {
            const size_t i = static_cast<size_t>(GetChunkIndex(cx, cy));
            const bool inside = rangeValid && cx >= minX && cx <= maxX && cy >= minY && cy <= maxY;
            if (inside && _chunkViewState[i] == 0) {
                // The state is set after the call, so IsChunkVisible still answers false for this
                // chunk during its own callbacks.
                OnChunkVisible(cx, cy);
                _chunkViewState[i] = 1;
            } else if (!inside && _chunkViewState[i] == 1) {
                OnChunkInvisible(cx, cy);
                _chunkViewState[i] = 0;
            }
        }
    }
    --_batchDepth;
    StartInstantiation();

    // The list is ordered by the time of hiding, oldest first, so the loop can stop at the first
    // record that is not due. With a delay of 30, a record hidden at 10 s is still kept at exactly
    // 40 s and goes in the first frame after that.
    const float now = engine::Time::GetTime();
    while (_readyUnloadList.head != -1) {
        const int r = _readyUnloadList.head;
        if (!(now - _records[static_cast<size_t>(r)].beginUnloadTime > PrefabDestoryTime)) break;
        UnlinkUnload(r);
        FinishUnloadPrefabInfo(r);
    }
}

void ChunkLoadMgr::UnlinkUnload(int r) {
    // The list is doubly linked through record indices, with -1 as the end, so a record leaves it
    // without a search. Taking 7 out of 4, 7, 9 links 4 to 9; taking out 4 makes 7 the head.
    RuntimePrefabInfo& rec = _records[static_cast<size_t>(r)];
    if (!rec.unloadPending) return;
    rec.unloadPending = false;
    if (rec.prevUnload != -1) _records[static_cast<size_t>(rec.prevUnload)].nextUnload = rec.nextUnload;
    else _readyUnloadList.head = rec.nextUnload;
    if (rec.nextUnload != -1) _records[static_cast<size_t>(rec.nextUnload)].prevUnload = rec.prevUnload;
    else _readyUnloadList.tail = rec.prevUnload;
    rec.prevUnload = rec.nextUnload = -1;
    --_readyUnloadList.count;
}

void ChunkLoadMgr::ComputeViewRange(engine::RectInt& range) const {
    const float w = static_cast<float>(std::max(engine::Screen::GetWidth(), 1));
    const float h = static_cast<float>(std::max(engine::Screen::GetHeight(), 1));
    // The orthographic size is half of the shorter screen side. On a 1080 by 1920 screen with size
    // 5, hw is 5 and hh is about 8.9.
    const float m = std::min(w, h);
    const float s = _orthCamera->GetOrthographicSize();
    const float hw = s * w / m, hh = s * h / m;
    const engine::Vector3 c = _orthCamera->GetTransform()->GetPosition();
    // Measured from the grid's lower left corner, so dividing by the chunk size gives chunk
    // coordinates directly.
    const float left = c.x - hw - _sceneBeginPos.x, bottom = c.y - hh - _sceneBeginPos.y;
    const float right = left + 2 * hw, top = bottom + 2 * hh;
    // Takes in one more chunk when the view edge lies within LowMargin of a chunk's lower border,
    // so that neighbour is ready before it shows.
    auto low = [](float v, float size) {
        const float q = v / size;
        int i = FloorToInt(q);
        if (q - std::floor(q) < LowMargin) --i;
        return std::max(i, 0);
    };
    // The counterpart for the upper edge: past HighMargin of a chunk, the next one is included.
    // Only the top is clamped here, so a view starting at column 12 of 10 yields 12 to 9, which
    // Update reads as empty.
    auto high = [](float v, float size, int count) {
        const float r = v / size;
        int i = FloorToInt(r);
        if (r - std::floor(r) > HighMargin) ++i;
        return std::min(i, count - 1);
    };
    const int minX = low(left, _chunkSize.x), minY = low(bottom, _chunkSize.y);
    const int maxX = high(right, _chunkSize.x, _chunkCount.x), maxY = high(top, _chunkSize.y, _chunkCount.y);
    range = {minX, minY, maxX - minX, maxY - minY};
}

void ChunkLoadMgr::OnChunkVisible(int x, int y) {
    if (!engine::Application::IsPlaying()) return;
    const int key = GetChunkIndex(x, y);
    if (auto it = _chunk2PrefabList.find(key); it != _chunk2PrefabList.end()) {
        for (int r : it->second) {
            RuntimePrefabInfo& rec = _records[static_cast<size_t>(r)];
            // Only the step from 0 to 1 has work to do.
            if (rec.chunkRefCount++ != 0) continue;
            rec.beginUnloadTime = 0;
            // Off the unload list first, or Update could destroy the record while it is in view.
            UnlinkUnload(r);
            switch (rec.state) {
                case RecordState::Live:
                    // The instance was only hidden, so showing it again needs no load. A record
                    // whose own visible flag is off stays inactive.
                    if (engine::GameObject* go = rec.prefabInstance.Get(); go && rec.prefabInfo.visible) go->SetActive(true);
                    break;
                case RecordState::Idle:
                    BeginLoadPrefabInfo(r);
                    break;
                case RecordState::Waiting:
                case RecordState::Queued:
                    break;  // already on its way
            }
        }
    }
    // Called after the prefab records, so they have been counted and requested by the time the
    // moving objects are notified.
    DynObjectsEnter(key);
}

void ChunkLoadMgr::OnChunkInvisible(int x, int y) {
    if (!engine::Application::IsPlaying()) return;
    const int key = GetChunkIndex(x, y);
    if (auto it = _chunk2PrefabList.find(key); it != _chunk2PrefabList.end()) {
        for (int r : it->second) {
            RuntimePrefabInfo& rec = _records[static_cast<size_t>(r)];
            if (--rec.chunkRefCount > 0) continue;
            rec.chunkRefCount = 0;
            // The time is stamped before the record is appended at the tail, which keeps the
            // unload list sorted by time.
            rec.beginUnloadTime = engine::Time::GetTime();
            // A record still loading or queued has no instance yet. It joins the unload list all
            // the same, and its load goes on meanwhile.
            if (engine::GameObject* go = rec.prefabInstance.Get()) go->SetActive(false);
            BeginUnloadPrefabInfo(r);
        }
    }
    DynObjectsLeave(key);
}

// ---- loading and instantiation ----

ChunkLoadMgr::PrefebAsset* ChunkLoadMgr::Slot(int assetIndex) {
    // The pointer leads into a vector that BeginLoadPrefabInfo may resize, so it must not be kept
    // across that call.
    if (assetIndex < 0 || assetIndex >= static_cast<int>(_prefabAssetList.size())) return nullptr;
    return &_prefabAssetList[static_cast<size_t>(assetIndex)];
}

AssetsLoadCallback ChunkLoadMgr::LoadCallback() {
    // The callback holds a reference that can turn null instead of a bare this, so an answer
    // arriving after the manager is gone is dropped. Requests and cancels both take their callback
    // from here, so they are built alike.
    engine::Ref<ChunkLoadMgr> self(this);
    return AssetsLoadCallback(
        [self](const std::string& name, AssetObject* handle, const std::any& param) {
            if (ChunkLoadMgr* live = self.Get()) live->OnAssetsLoad(name, handle, param);
        },
        this, 1);
}

void ChunkLoadMgr::BeginLoadPrefabInfo(int r) {
    RuntimePrefabInfo& rec = _records[static_cast<size_t>(r)];
    if (rec.state != RecordState::Idle) return;
    const int ai = rec.prefabInfo.assetIndex;
    const auto& paths = _scenePrefabInfo ? _scenePrefabInfo->assetPaths : nullptr;
    if (!paths || ai < 0 || ai >= static_cast<int>(paths->size())) return;  // no template: no instance, no claim
    // Checked before loading: a record with a missing data entry would claim a template it could
    // not use.
    if (!DataValid(rec.prefabInfo.dataIndex)) return;
    if (ai >= static_cast<int>(_prefabAssetList.size())) _prefabAssetList.resize(paths->size());
    PrefebAsset& slot = _prefabAssetList[static_cast<size_t>(ai)];
    if (!slot.used) {
        slot = PrefebAsset{};
        slot.used = true;
        // The path is kept in the slot so that a later cancel names what was requested, even if
        // the path list has changed.
        slot.requestedPath = (*paths)[static_cast<size_t>(ai)];
        // The request may answer inside this call (no provider serves the path): the record waits
        // before it is made, so such an answer finds it.
        rec.state = RecordState::Waiting;
        ++slot.waiting;
        _readyLoadList.push_back(r);
        // The asset index travels with the request and comes back in OnAssetsLoad, where it finds
        // the slot.
        AssetManager::Instance()->LoadAssetAsync(slot.requestedPath, LoadCallback(), std::any(ai),
                                                 engine::AssetType::Template);
        return;
    }
    if (slot.assetObj) {
        FinishLoadPrefabInfo(r);
        return;
    }
    // Another record has already requested this template, so this one joins the wait without a
    // second request.
    rec.state = RecordState::Waiting;
    ++slot.waiting;
    _readyLoadList.push_back(r);
}

void ChunkLoadMgr::OnAssetsLoad(const std::string&, AssetObject* assetObject, const std::any& assetIndex) {
    const int* ai = std::any_cast<int>(&assetIndex);
    PrefebAsset* slot = ai ? Slot(*ai) : nullptr;
    if (!slot || !slot->used) return;  // emptied while the load was pending: not ours to hold
    // The slot takes one reference on behalf of all its records, given back in ReleaseSlotIfUnused
    // or OnDestroy. A repeated answer takes no second one.
    if (assetObject && !slot->assetObj) {
        assetObject->Retain();
        slot->assetObj = AssetObjectRef(assetObject);
    }
    if (!slot->assetObj) return;  // failed: the records keep waiting
    _scratchRecords.clear();
    // Splits the waiting list in place. With 3, 5, 8 waiting and only 5 wanting this template, 5
    // moves to the scratch list and 3, 8 remain in order.
    size_t keep = 0;
    for (int r : _readyLoadList) {
        if (_records[static_cast<size_t>(r)].prefabInfo.assetIndex == *ai)
            _scratchRecords.push_back(r);
        else
            _readyLoadList[keep++] = r;
    }
    _readyLoadList.resize(keep);
    ++_batchDepth;
    for (int r : _scratchRecords) {
        // The waiting claim becomes a refCount claim in FinishLoadPrefabInfo. Nothing checks the
        // slot for release in between, so it is not emptied at the moment both counts are 0.
        --slot->waiting;
        _records[static_cast<size_t>(r)].state = RecordState::Idle;
        FinishLoadPrefabInfo(r);
    }
    --_batchDepth;
    StartInstantiation();
}

void ChunkLoadMgr::FinishLoadPrefabInfo(int r) {
    RuntimePrefabInfo& rec = _records[static_cast<size_t>(r)];
    PrefebAsset* slot = Slot(rec.prefabInfo.assetIndex);
    // The claim is taken on queueing, not on instantiation, so the template stays loaded while the
    // record waits its turn.
    ++slot->refCount;
    rec.state = RecordState::Queued;
    _readyInstantList.push_back(r);
    if (_batchDepth == 0) StartInstantiation();
}

void ChunkLoadMgr::StartInstantiation() {
    // A disabled manager starts it again when it is enabled.
    if (_routineRunning || _readyInstantList.empty() || !IsActiveAndEnabled()) return;
    // Set before the coroutine starts, because the routine clears it when it finishes; setting it
    // afterwards could leave it stuck on if the routine finished inside the call.
    _routineRunning = true;
    _routineStamp = Realtime();
    _routineResumed = false;
    StartCoroutine([this] { return InstantiatePrefabAsync(); });
}

bool ChunkLoadMgr::DataValid(int dataIndex) const {
    // An index of -1 means the record has no extra data, which is valid. InstantiatePrefabAsync
    // asks again, since the data may have changed since the load began.
    if (dataIndex == -1) return true;
    const auto& datas = _scenePrefabInfo ? _scenePrefabInfo->prefabInsDatas : nullptr;
    return datas && dataIndex >= 0 && dataIndex < static_cast<int>(datas->size());
}

bool ChunkLoadMgr::InstantiatePrefabAsync() {
    // A pause lasts until the next frame, also when the routine started in this frame's updates.
    if (_routineResumed && engine::Time::GetFrameCount() == _pauseFrame) return true;
    while (!_readyInstantList.empty()) {
        // The budget is checked before each record except the first after a pause, so every
        // resumption handles at least one record even when single instances exceed the budget.
        if (!_routineResumed && Realtime() - _routineStamp > InstantiateBudget) {
            _routineStamp = Realtime();
            _routineResumed = true;
            _pauseFrame = engine::Time::GetFrameCount();
            return true;  // on with the next record in the next frame
        }
        _routineResumed = false;
        // Taken from the back: records queued as 2, 5, 9 are made in the order 9, 5, 2.
        const int r = _readyInstantList.back();
        _readyInstantList.pop_back();
        RuntimePrefabInfo& rec = _records[static_cast<size_t>(r)];
        const int ai = rec.prefabInfo.assetIndex;
        PrefebAsset* slot = Slot(ai);
        if (!slot || !slot->used) {
            // Its claim went with the slot: the record waits for its asset again.
            rec.state = RecordState::Idle;
            // Only a record still in view asks again; a hidden one stays idle until its chunk
            // returns.
            if (rec.chunkRefCount > 0) BeginLoadPrefabInfo(r);
            _routineResumed = true;
            _pauseFrame = engine::Time::GetFrameCount();
            return true;
        }
        AssetObject* handle = slot->assetObj.Get();
        const engine::Template* prefab = handle ? handle->assetAs<engine::Template>() : nullptr;
        engine::GameObject* go = prefab && DataValid(rec.prefabInfo.dataIndex) ? engine::Instantiate(prefab, rec.prefabInfo.position, rec.prefabInfo.rotation, GetTransform())
                                        : nullptr;
        if (!go) {
            // Not a template (or gone), or its data entry is gone: no instance, and the claim is
            // given back.
            --slot->refCount;
            rec.state = RecordState::Idle;
            ReleaseSlotIfUnused(ai);
            continue;
        }
        go->GetTransform()->SetLocalScale(rec.prefabInfo.scale);
        // The data is applied before the instance gets its final active state below.
        if (const int di = rec.prefabInfo.dataIndex; di != -1)
            ChunkLoadParser::UnPack(go, (*_scenePrefabInfo->prefabInsDatas)[static_cast<size_t>(di)]);
        rec.prefabInstance = go;
        rec.state = RecordState::Live;
        // The chunk may have gone out of view while the record was queued. The instance is then
        // created hidden and can still be shown without a load.
        go->SetActive(rec.chunkRefCount > 0 && rec.prefabInfo.visible);
    }
    // The queue is empty and the routine ends; the next queued record starts a new one.
    _routineRunning = false;
    return false;
}

void ChunkLoadMgr::BeginUnloadPrefabInfo(int r) {
    RuntimePrefabInfo& rec = _records[static_cast<size_t>(r)];
    if (rec.unloadPending) return;
    rec.unloadPending = true;
    rec.prevUnload = _readyUnloadList.tail;
    rec.nextUnload = -1;
    // An empty list has tail -1, and the record then becomes the head as well.
    if (_readyUnloadList.tail != -1) _records[static_cast<size_t>(_readyUnloadList.tail)].nextUnload = r;
    else _readyUnloadList.head = r;
    _readyUnloadList.tail = r;
    ++_readyUnloadList.count;
}

void ChunkLoadMgr::FinishUnloadPrefabInfo(int r) {
    RuntimePrefabInfo& rec = _records[static_cast<size_t>(r)];
    const int ai = rec.prefabInfo.assetIndex;
    PrefebAsset* slot = Slot(ai);
    // Each state holds a different claim, and exactly that one is given back: waiting for a
    // pending load, refCount for a queued or live record, none for an idle one.
    switch (rec.state) {
        case RecordState::Idle:
            return;
        case RecordState::Waiting:
            EraseValue(_readyLoadList, r);
            if (slot) --slot->waiting;
            break;
        case RecordState::Queued:
            EraseValue(_readyInstantList, r);
            if (slot) --slot->refCount;
            break;
        case RecordState::Live:
            if (engine::GameObject* go = rec.prefabInstance.Get()) engine::Object::Destroy(go);
            rec.prefabInstance.Reset();
            if (slot) --slot->refCount;
            break;
    }
    rec.state = RecordState::Idle;
    // Comes after the claim is returned, since the slot is emptied only when both counts are 0.
    ReleaseSlotIfUnused(ai);
}

void ChunkLoadMgr::ReleaseSlotIfUnused(int assetIndex) {
    PrefebAsset* slot = Slot(assetIndex);
    if (!slot || !slot->used || slot->refCount > 0 || slot->waiting > 0) return;
    // A loaded template is released, while a load still under way is cancelled. InstanceIfCreated
    // avoids creating the asset manager just to cancel something.
    if (slot->assetObj)
        slot->assetObj.Release();
    else if (AssetManager::InstanceIfCreated())
        AssetManager::Instance()->CancelLoadAsync(slot->requestedPath, LoadCallback());
    *slot = PrefebAsset{};
}

void ChunkLoadMgr::OnEnable() { StartInstantiation(); }

void ChunkLoadMgr::OnDisable() {
    // The engine stops the routine with the behaviour; a later enable starts it again.
    _routineRunning = false;
}

void ChunkLoadMgr::OnDestroy() {
    // Pending loads are cancelled before the slots are emptied.
    if (AssetManager::InstanceIfCreated()) AssetManager::Instance()->CancelLoadAll(LoadCallback());
    for (PrefebAsset& slot : _prefabAssetList) {
        if (slot.used && slot.assetObj) slot.assetObj.Release();
        slot = PrefebAsset{};
    }
    _chunk2PrefabList.clear();
    _readyLoadList.clear();
    _readyUnloadList = UnloadList{};
    // Must run before the lists are cleared, as it finds the released records in the remove queue.
    // Other records are just dropped from the lists, not returned to the pool.
    ReleaseQueuedForPool();
    _chunk2DynObjList.clear();
    _addDynObjList.clear();
    _removeDynObjList.clear();
    _refreshDynObjList.clear();
}

// ---- dynamic objects ----

void ChunkLoadMgr::CallVisible(ChunkDynObject* obj, bool visible) {
    // The destructor undoes the lock and the depth on every way out, including the early return
    // and an exception that the catch below does not take.
    struct Guard {
        ChunkDynObject* obj;
        int& depth;
        ~Guard() {
            obj->actionLocked = false;
            --depth;
        }
    } guard{obj, _callbackDepth};
    obj->actionLocked = true;
    ++_callbackDepth;
    if (obj->m_releasePending || !obj->OnChunkVisible) return;  // released: silenced until pooled
    // A failing callback is logged and goes no further, so the caller can finish its walk and the
    // remaining objects keep correct counts.
    try {
        obj->OnChunkVisible(visible);
    } catch (const std::exception& e) {
        engine::Debug::LogException(e);
    }
}

void ChunkLoadMgr::EraseOne(std::vector<ChunkDynObject*>& list, ChunkDynObject* obj) {
    auto it = std::find(list.begin(), list.end(), obj);
    if (it != list.end()) list.erase(it);
}

bool ChunkLoadMgr::AddDynObject(ChunkDynObject* obj) {
    if (!obj || !obj->GetGameObject() || obj->m_releasePending) return false;
    // Here true means queued, not done. The later request wins: a remove followed by an add in one
    // callback drops the queued remove, and the record stays filed as it was.
    if (Deferring(obj)) {
        EraseOne(_removeDynObjList, obj);
        _addDynObjList.push_back(obj);
        return true;
    }
    if (obj->GetChunkScene()) return false;
    GetChunkRangeIndex(obj->GetBounds(), obj->chunkIndexList);
    // Linked before any callback runs, because ReleaseObject finds the manager through this link
    // and needs it to defer the release.
    obj->chunkScene = this;
    for (size_t k = 0; k < obj->chunkIndexList.size(); ++k) {
        const int key = obj->chunkIndexList[k];
        _chunk2DynObjList[key].push_back(obj);
        // The count ends as the number of visible chunks touched, with one notice at the first: a
        // box over four chunks, three of them visible, gives a count of 3 and a single call.
        if (IsChunkVisible(key) && obj->chunkRefCount++ == 0) CallVisible(obj, true);
    }
    return true;
}

bool ChunkLoadMgr::RemoveDynObject(ChunkDynObject* obj) {
    if (!obj || obj->GetChunkScene() != this) return false;
    if (Deferring(obj)) {
        EraseOne(_addDynObjList, obj);
        _removeDynObjList.push_back(obj);
        return true;
    }
    // Unfiled and set to 0 before the notice, so the callback already sees the record as not
    // visible.
    for (int key : obj->chunkIndexList)
        if (auto it = _chunk2DynObjList.find(key); it != _chunk2DynObjList.end()) EraseOne(it->second, obj);
    obj->chunkIndexList.clear();
    if (obj->chunkRefCount > 0) {
        obj->chunkRefCount = 0;
        CallVisible(obj, false);
    }
    return true;
}

bool ChunkLoadMgr::RefreshDynObject(ChunkDynObject* obj) {
    if (!obj || !obj->GetGameObject() || obj->GetChunkScene() != this || obj->m_releasePending) return false;
    if (Deferring(obj)) {
        _refreshDynObjList.push_back(obj);
        return true;
    }
    _scratchKeys.clear();
    GetChunkRangeIndex(obj->GetBounds(), _scratchKeys);
    if (_scratchKeys == obj->chunkIndexList) return true;
    // Works out the net change and sends at most one notice. Moving from chunks 3 and 4 (only 4
    // visible) to 4 and 5 (both visible) takes the count from 1 to 0 to 2, and no call is made.
    const int before = obj->chunkRefCount;
    int c = before;
    for (int key : obj->chunkIndexList) {
        auto it = _chunk2DynObjList.find(key);
        if (it == _chunk2DynObjList.end()) continue;
        auto pos = std::find(it->second.begin(), it->second.end(), obj);
        if (pos == it->second.end()) continue;
        it->second.erase(pos);
        // The count must equal the number of visible chunks in the record's list, so a chunk is
        // subtracted only if it is visible now.
        if (IsChunkVisible(key)) --c;
    }
    for (int key : _scratchKeys) {
        _chunk2DynObjList[key].push_back(obj);
        if (IsChunkVisible(key)) ++c;
    }
    // The new list and count are stored before the callback, which then sees the final state.
    obj->chunkIndexList.swap(_scratchKeys);
    obj->chunkRefCount = c;
    if ((before > 0) != (c > 0)) CallVisible(obj, c > 0);
    return true;
}

void ChunkLoadMgr::UpdateDynObjects() {
    // Each queue is swapped out before it is worked off: what the callbacks queue meanwhile waits
    // for the next frame step.
    auto work = [this](std::vector<ChunkDynObject*>& queue, bool (ChunkLoadMgr::*op)(ChunkDynObject*)) {
        if (queue.empty()) return;
        _workingDynObjList.swap(queue);
        for (ChunkDynObject* obj : _workingDynObjList) {
            // An earlier callback in this same loop may have released the record;
            // ReleaseQueuedForPool takes care of it.
            if (obj->m_releasePending) continue;
            (this->*op)(obj);
        }
        _workingDynObjList.clear();
    };
    work(_refreshDynObjList, &ChunkLoadMgr::RefreshDynObject);
    // Records released inside their own callback are unfiled and pooled here.
    ReleaseQueuedForPool();
    work(_removeDynObjList, &ChunkLoadMgr::RemoveDynObject);
    work(_addDynObjList, &ChunkLoadMgr::AddDynObject);
}

void ChunkLoadMgr::ReleaseQueuedForPool() {
    size_t keep = 0;
    for (ChunkDynObject* obj : _removeDynObjList) {
        // Ordinary removals are moved to the front and stay queued for the step that follows.
        if (!obj->m_releasePending) {
            _removeDynObjList[keep++] = obj;
            continue;
        }
        // Several entries may name it: the first one pools it.
        if (obj->GetChunkScene() == this) {
            // Unfiled without a false notice, since a released record is silenced. This has to
            // precede Recycle, which clears the keys and would leave stale pointers in the chunk
            // lists.
            for (int key : obj->chunkIndexList)
                if (auto it = _chunk2DynObjList.find(key); it != _chunk2DynObjList.end()) EraseOne(it->second, obj);
            obj->chunkIndexList.clear();
            obj->chunkRefCount = 0;
            ChunkDynObject::Recycle(obj);
        }
    }
    _removeDynObjList.resize(keep);
}

void ChunkLoadMgr::DynObjectsEnter(int key) {
    auto it = _chunk2DynObjList.find(key);
    if (it == _chunk2DynObjList.end()) return;
    // The loop relies on callbacks not changing this list: their add, remove and release requests
    // are deferred. An object already visible through another chunk only has its count raised.
    for (ChunkDynObject* obj : it->second)
        if (obj->chunkRefCount++ == 0) CallVisible(obj, true);
}

void ChunkLoadMgr::DynObjectsLeave(int key) {
    auto it = _chunk2DynObjList.find(key);
    if (it == _chunk2DynObjList.end()) return;
    for (ChunkDynObject* obj : it->second) {
        // An object still touching another visible chunk gets no notice; only the last one leaving
        // view sends false.
        if (--obj->chunkRefCount > 0) continue;
        obj->chunkRefCount = 0;
        CallVisible(obj, false);
    }
}

ENGINE_REGISTER(ChunkLoadMgr) {
    using M = ChunkLoadMgr;
    // For scripts, true from the three dynamic-object methods may mean that the change is only
    // queued, when the call came from inside a visibility callback.
    engine::lua::Class<M>("VIror.ChunkLoadMgr")
        .Base<engine::Behaviour>()
        .StaticProperty("PrefabDestoryTime", [] { return M::PrefabDestoryTime; }, [](float v) { M::PrefabDestoryTime = v; })
        .Property("scenePrefabInfo", &M::GetScenePrefabInfo, &M::SetScenePrefabInfo)
        .Method("AddDynObject", &M::AddDynObject)
        .Method("RemoveDynObject", &M::RemoveDynObject)
        .Method("RefreshDynObject", &M::RefreshDynObject)
        .Field("_showGrid", &M::_showGrid)
        .Property("_orthCamera", &M::GetOrthCamera, &M::SetOrthCamera)
        .Field("_chunkCount", &M::_chunkCount)
        .DocumentOnly({"_showGrid", "_orthCamera", "_chunkCount"});
}

}  // namespace VIror
