/*
 * Runs one tilemap scene: while enabled it is the current scene in SceneContext, and it loads cell
 * data for the path finder, makes tile layers, finds the object under a touch and converts between
 * cell, grid, world and screen positions. A screen touch asks the point targets first and the cell
 * targets when none is hit. The ids in TouchGrid are indices into the sorted target list, so a
 * changed list is filed anew, while moves are picked up from the placement log. Awake must run
 * before data is loaded, since it makes the finder.
 */
#include "VIror/Scene/TilemapScene.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <span>
#include <string_view>

#include "VIror/Base/Log/XDebug.h"
#include "VIror/Base/Stream/XBinaryReader.h"
#include "VIror/Core/AStart/AstartFinder.h"
#include "VIror/Core/GameContext.h"
#include "VIror/Scene/AStart/SceneBlock.h"
#include "VIror/Scene/SceneCamera.h"
#include "VIror/Scene/CullingMgr.h"
#include "VIror/Scene/Gear/GearActiveGroupMgr.h"
#include "VIror/Scene/SceneContext.h"
#include "VIror/Scene/SceneEventHandler.h"
#include "VIror/Scene/SceneObject/ITouchTarget.h"
#include "VIror/Scene/SceneObject/ITouchTargetCell.h"
#include "VIror/Scene/SceneObject/ObjectBoundCellComp.h"
#include "VIror/Scene/SceneObject/ObjectBoundComp.h"
#include "VIror/Scene/SceneObject/SceneObjectComp.h"
#include "VIror/Scene/TilemapUtil.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/PlacementEpoch.h"
#include "engine/lua/Register.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/render/Camera.h"
#include "engine/tilemap/Grid.h"
#include "engine/tilemap/TileBase.h"
#include "engine/tilemap/Tilemap.h"
#include "engine/tilemap/TilemapRenderer.h"

namespace VIror {

namespace {

// Compares addresses, so AddEntry can keep a target from being listed, and asked, twice.
template <class Entry, class Target>
bool Listed(const std::vector<Entry>& list, Target* target) {
    return std::any_of(list.begin(), list.end(), [&](const Entry& e) { return e.target == target; });
}

// A target that is no engine object has no handle to watch and counts as alive until it is
// removed, so its owner must remove it before it dies.
template <class Entry>
bool Alive(const Entry& e) {
    return !e.weak || e.life;
}

// A target without an object sorts as if it stood at height 0.
float LocalY(engine::GameObject* go) { return go ? go->GetTransform()->GetLocalPosition().y : 0.0f; }

// Ends the nextSameTransform chains that FileAllTouchTargets builds.
constexpr std::uint32_t kNoEntry = std::numeric_limits<std::uint32_t>::max();

}  // namespace

// The point targets' hit rectangles filed in square world cells, so a query reads the targets
// filed in the one cell under its point instead of every target. A target without a rectangle,
// or with one too large or too far out to file, sits in a list that every query reads. Filing a
// target again (after it moved) touches only the cells of its old and new rectangles. The cell
// side is taken from the rectangles when the whole list is filed.
class TilemapScene::TouchGrid {
public:
    // Empties the id lists but keeps the map's keys, so their storage serves the next filing. Ids
    // passed to File must be below count, and cellSide must be above zero because every lookup
    // divides by it.
    void Reset(float cellSide, size_t count) {
        for (auto& [key, ids] : m_cells) ids.clear();
        m_always.clear();
        m_filed.assign(count, Filing{});
        m_side = cellSide;
    }

    // Files id under rect; null files it where every query reads it.
    void File(std::uint32_t id, const engine::Rect* rect) {
        if (!rect && m_filed[id].filed && m_filed[id].always) return;  // stays where it is
        // Has to come before CellSpan, which overwrites the recorded range: that range is the only
        // trace of the cells the id sits in, and stale entries would stay behind without it.
        Unfile(id);
        Filing& f = m_filed[id];
        if (rect && CellSpan(*rect, f)) {
            for (int y = f.y0; y <= f.y1; ++y)
                for (int x = f.x0; x <= f.x1; ++x) m_cells[Key(x, y)].push_back(id);
        } else {
            f.always = true;
            m_always.push_back(id);
        }
        f.filed = true;
    }

    // Visits just the cells recorded for the id. An id that is not filed is left alone, so File
    // can call this without asking first.
    void Unfile(std::uint32_t id) {
        Filing& f = m_filed[id];
        if (!f.filed) return;
        if (f.always) {
            std::erase(m_always, id);
        } else {
            for (int y = f.y0; y <= f.y1; ++y)
                for (int x = f.x0; x <= f.x1; ++x) std::erase(m_cells[Key(x, y)], id);
        }
        f = Filing{};
    }

    // The ids that may hold p, ascending (the list's order).
    void Candidates(engine::Vector2 p, std::vector<std::uint32_t>& out) const {
        out.assign(m_always.begin(), m_always.end());
        // Must divide and round exactly as CellSpan does, or a point would look in a cell where
        // its target was not filed. With a side of 4, x = -1 gives floor(-0.25) = -1, where a cast
        // to int would give 0.
        const float cx = std::floor(p.x / m_side), cy = std::floor(p.y / m_side);
        // A point too far out, or one that is NaN, has no cell and gets only the targets of
        // m_always, where rectangles beyond the limit are kept as well.
        if (std::abs(cx) < kCellLimit && std::abs(cy) < kCellLimit) {
            auto it = m_cells.find(Key(static_cast<int>(cx), static_cast<int>(cy)));
            if (it != m_cells.end()) out.insert(out.end(), it->second.begin(), it->second.end());
        }
        // Two lists are joined here, and a refiled id goes to the end of its cell's list, so
        // neither is in order by itself: m_always {4} and a cell {7, 1} become {1, 4, 7}. An id is
        // either in m_always or in cells, and once per cell, so none comes twice.
        std::sort(out.begin(), out.end());
    }

private:
    // Where one id is filed: nowhere, in m_always, or in the cells x0 to x1 by y0 to y1, both ends
    // included.
    struct Filing {
        bool filed = false, always = false;
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };
    static constexpr float kCellLimit = 1 << 24;  // cell numbers stay exact as floats and ints
    static constexpr int kMostCells = 64;          // a larger rectangle is asked at every query

    // Puts x in the upper 32 bits and y in the lower. The inner cast to 32 bits keeps a negative y
    // from spreading its sign into the half of x: (0, -1) gives 0x00000000FFFFFFFF and not all
    // ones.
    static std::uint64_t Key(int x, int y) {
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32 | static_cast<std::uint32_t>(y);
    }

    // The cells the rectangle (edges included) touches; false when it is not filed in cells.
    bool CellSpan(const engine::Rect& r, Filing& f) const {
        // With a side of 4, a rectangle at x = 3 of width 6 spans floor(0.75) = 0 to floor(2.25) =
        // 2, three columns. An edge that lies right on a cell border counts for the next cell too.
        const float x0 = std::floor(r.x / m_side), y0 = std::floor(r.y / m_side);
        const float x1 = std::floor((r.x + r.width) / m_side), y1 = std::floor((r.y + r.height) / m_side);
        for (float v : {x0, y0, x1, y1})
            if (!(std::abs(v) < kCellLimit)) return false;  // also refuses NaN
        // Worked out in floats before the casts, so a huge span cannot overflow an int. A block of
        // 8 by 8 cells is still filed; 9 by 8 makes 72 and is refused, as is a negative width or
        // height that turns the span round.
        if (x1 < x0 || y1 < y0 || (x1 - x0 + 1) * (y1 - y0 + 1) > kMostCells) return false;
        f.x0 = static_cast<int>(x0);
        f.y0 = static_cast<int>(y0);
        f.x1 = static_cast<int>(x1);
        f.y1 = static_cast<int>(y1);
        return true;
    }

    float m_side = 1;
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> m_cells;
    std::vector<std::uint32_t> m_always;
    std::vector<Filing> m_filed;
};

namespace {

// The touch registries: a target is listed once, with a weak handle when it is an engine object
// (so a destroyed one is skipped and pruned); any change marks the list for a re-sort.
template <class Entry, class Target>
void AddEntry(std::vector<Entry>& list, bool& dirty, Target* target) {
    if (!target || Listed(list, target)) return;
    // The interface pointer does not tell whether the target is an engine object; this cast finds
    // out at run time and gives null when it is not.
    auto* object = dynamic_cast<engine::Object*>(target);
    Entry entry{};
    entry.target = target;
    entry.life = engine::Ref<engine::Object>(object);
    entry.weak = object != nullptr;
    list.push_back(std::move(entry));
    dirty = true;
}

// Marks the list dirty even when nothing matched. For point targets that mark also tells a walk in
// progress that the list may have changed.
template <class Entry, class Target>
void RemoveEntry(std::vector<Entry>& list, bool& dirty, Target* target) {
    std::erase_if(list, [&](const Entry& e) { return e.target == target; });
    dirty = true;
}

// The object of the first live target that hit answers true for, after pruning and re-sorting a
// dirty list (stable: targets equal under less keep their registration order, so a hit is
// repeatable). By index: a target's hit test may change the registry while the walk goes on.
template <class Entry, class Less, class Hit>
engine::GameObject* FirstHit(std::vector<Entry>& list, bool& dirty, Less less, Hit hit) {
    if (dirty) {
        dirty = false;
        // Dead entries go before the sort, because less calls methods through the raw target
        // pointers.
        std::erase_if(list, [](const Entry& e) { return !Alive(e); });
        std::stable_sort(list.begin(), list.end(), less);
    }
    for (size_t i = 0; i < list.size(); ++i) {
        // Copied out of the entry, since hit may add or remove targets and so move the list's
        // storage.
        auto* target = list[i].target;
        if (Alive(list[i]) && hit(target)) return target->gameObject();
    }
    return nullptr;
}

}  // namespace

TilemapScene::TilemapScene()
    : _touchGrid(std::make_unique<TouchGrid>()), _eventHandler(std::make_unique<SceneEventHandler>()) {}
// Defined here because TouchGrid is a complete type only in this source file, and deleting one
// needs that.
TilemapScene::~TilemapScene() = default;

void TilemapScene::SetGridField(engine::Grid* grid) { _grid = grid; }
void TilemapScene::SetSceneData(engine::TextAsset* data) { _sceneData = data; }
void TilemapScene::SetSceneCameraField(SceneCamera* camera) { _sceneCamera = camera; }
SceneCamera* TilemapScene::GetSceneCamera() const { return _sceneCamera.Get(); }
engine::Grid* TilemapScene::GetGrid() const { return _grid.Get(); }
engine::TextAsset* TilemapScene::GetSceneData() const { return _sceneData.Get(); }

void TilemapScene::SetEventHandler(std::unique_ptr<SceneEventHandler> handler) {
    if (handler) _eventHandler = std::move(handler);
}

GearActiveGroupMgr* TilemapScene::GetGearActiveGroupMgr() const { return _gearActiveGroupMgr.Get(); }

void TilemapScene::Awake() {
    _dynamicRootNode = engine::GameObject::Create("Dynamic", GetTransform());
    _gearActiveGroupMgr = GetGameObject()->GetComponent<GearActiveGroupMgr>();
    // The finder has to exist before LoadSceneData, which hands it the block's cells.
    _aFinder = std::make_shared<AstartFinder>();
    if (_sceneData) LoadSceneData();
}

// Checks a record before any of it is read as cells: a head of four little-endian 32-bit integers
// (start x, start y, size x, size y), then one byte per cell. On failure, why holds the reason for
// the log. Bytes beyond the last cell are accepted, and so is a size of zero.
bool TilemapScene::CheckBlockRecord(const std::string& bytes, size_t offset, std::string& why) {
    // The offset is compared first because the subtraction is unsigned and would wrap to a huge
    // number for an offset past the end.
    if (offset > bytes.size() || bytes.size() - offset < 16) {
        why = "the record is shorter than its 16-byte head";
        return false;
    }
    auto readInt = [&](size_t at) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + offset + at);
        // Puts the value together byte by byte, so the result depends neither on the machine's
        // byte order nor on the alignment of the data.
        uint32_t v = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
                     static_cast<uint32_t>(p[3]) << 24;
        int32_t s;
        std::memcpy(&s, &v, sizeof s);
        return s;
    };
    const int32_t startX = readInt(0), startY = readInt(4), sizeX = readInt(8), sizeY = readInt(12);
    if (sizeX < 0 || sizeY < 0) {
        why = "negative size " + std::to_string(sizeX) + " x " + std::to_string(sizeY);
        return false;
    }
    // Tests the last cell in 64 bits, as the sum may not fit in 32. A start of 2147483640 with
    // size 8 ends at 2147483647 and passes; size 9 does not.
    if (int64_t{startX} + sizeX - 1 > std::numeric_limits<int32_t>::max() ||
        int64_t{startY} + sizeY - 1 > std::numeric_limits<int32_t>::max()) {
        why = "cells from (" + std::to_string(startX) + ", " + std::to_string(startY) + ") run past the int cell range";
        return false;
    }
    // Multiplied in 64 bits: 65536 x 32768 is 2147483648, one more than an int holds, and is
    // refused here instead of wrapping to a negative count.
    const int64_t cells = static_cast<int64_t>(sizeX) * sizeY;
    if (cells > std::numeric_limits<int32_t>::max()) {
        why = "size " + std::to_string(sizeX) + " x " + std::to_string(sizeY) + " overflows";
        return false;
    }
    // The head is known to be present by now, so the subtraction cannot wrap. A block of 3 x 2
    // cells needs 16 + 6 = 22 bytes from the offset on.
    if (static_cast<uint64_t>(cells) > bytes.size() - offset - 16) {
        why = "the record holds " + std::to_string(bytes.size() - offset - 16) + " of its " + std::to_string(cells) +
              " cells";
        return false;
    }
    return true;
}

// Gives null without data, which is no error, and null with a log entry for data that fails the
// check. The reader works on its own copy of the bytes and is set to the byte order that
// CheckBlockRecord assumes.
std::unique_ptr<XBinaryReader> TilemapScene::OpenSceneData() const {
    engine::TextAsset* data = _sceneData.Get();
    if (!data) return nullptr;
    const std::string& bytes = data->GetBytes();
    std::string why;
    if (!CheckBlockRecord(bytes, 0, why)) {
        XDebug::LogError("LoadSceneData {0}: {1}", data->GetAssetPath(), why);
        return nullptr;
    }
    auto reader = std::make_unique<XBinaryReader>(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    reader->SetLittleEndian(true);
    return reader;
}

void TilemapScene::LoadSceneData() {
    auto opened = OpenSceneData();
    if (!opened) return;
    XBinaryReader& reader = *opened;
    // Filled as a local first, so _sceneBlock keeps its old value when the data is refused or
    // LoadBlock throws.
    auto block = std::make_shared<SceneBlock>();
    try {
        block->LoadBlock(reader);
    } catch (...) {
        // Closes the reader on the failing path too, then lets the exception go on to the caller.
        reader.Close();
        throw;
    }
    reader.Close();
    _sceneBlock = block;
    const engine::Vector3Int size = _sceneBlock->GetSize();
    _aFinder->LoadData(size.x, size.y, _sceneBlock->GetBlockData());
}

void TilemapScene::OnDestroy() {
    _touchTargetList.clear();
    // The grid still files indices of the list just emptied; without this, a later query could use
    // them to read past its end.
    _touchRectsValid = false;
    _touchTargetCellList.clear();
    _walkableObjectList.clear();
    if (_sceneBlock) {
        // Unloaded explicitly, since scripts can hold a share of the block through the SceneBlock
        // property and the reset alone would then not end it.
        _sceneBlock->Unload();
        _sceneBlock.reset();
    }
    _aFinder.reset();
}

void TilemapScene::OnEnable() {
    // The previous scene may still be enabled here, so its camera is switched off before this
    // scene takes over the entry.
    TilemapScene* other = SceneContext::CurrentTilemapSceneRaw.Get();
    if (other && other != this) {
        // A scene without a camera has nothing to hide.
        if (SceneCamera* cam = other->GetSceneCamera()) cam->GetGameObject()->SetActive(false);
    }
    SceneContext::TempCacheScene.Reset();
    SceneContext::CurrentTilemapSceneRaw = this;
    if (engine::Camera* def = GameContext::DefaultCamera.Get()) def->GetGameObject()->SetActive(false);
    if (SceneCamera* cam = GetSceneCamera()) {
        cam->GetGameObject()->SetActive(true);
        OnSetInputEvent(true);
    }
    if (SceneContext::OnSceneActive.HasListeners()) SceneContext::OnSceneActive.Invoke();
    // Comes last, when the current scene and the active cameras are settled.
    CullingMgr::Instance()->SetCullingCamera(SceneContext::CheckMainCamera(true));
}

void TilemapScene::OnDisable() {
    SceneContext::TempCacheScene.Reset();
    if (SceneCamera* cam = GetSceneCamera()) {
        cam->GetGameObject()->SetActive(false);
        OnSetInputEvent(false);
    }
    // When another scene has already put itself in this place, its camera is in use, and turning
    // the default camera back on would show both.
    if (SceneContext::CurrentTilemapSceneRaw.Get() == this) {
        SceneContext::CurrentTilemapSceneRaw.Reset();
        if (engine::Camera* def = GameContext::DefaultCamera.Get()) def->GetGameObject()->SetActive(true);
    }
    if (SceneContext::OnSceneDeactive.HasListeners()) SceneContext::OnSceneDeactive.Invoke();
    // Uses the manager only if it already exists, so that disabling a scene does not create one.
    // The culling camera is cleared only while it is this scene's own; another scene may have set
    // its camera since.
    if (CullingMgr* culling = CullingMgr::InstanceIfCreated()) {
        SceneCamera* cam = GetSceneCamera();
        engine::Camera* own = cam ? cam->GetCamera() : nullptr;
        if (own && culling->GetCullingCamera() == own) culling->SetCullingCamera(nullptr);
    }
}

// Binds or unbinds the camera's touch events. Pinch goes to _eventHandler, the other events to
// whatever GetTouchHandler gives, and the two may differ. Enabling without a camera or a handler
// changes nothing.
void TilemapScene::OnSetInputEvent(bool enable) {
    if (enable) {
        SceneCamera* cam = GetSceneCamera();
        SceneEventHandler* h = GetTouchHandler();
        SceneEventHandler* pinch = _eventHandler.get();
        if (!cam || !h) return;
        // Drops the earlier binding first, so that enabling twice does not deliver each touch
        // twice.
        if (m_boundHandler) OnSetInputEvent(false);
        cam->OnTouchBegin.Add(h, &SceneEventHandler::OnTouchBegin);
        cam->OnTouchEnd.Add(h, &SceneEventHandler::OnTouchEnd);
        cam->OnTouchCancel.Add(h, &SceneEventHandler::OnTouchCancel);
        cam->OnTouchFirstMove.Add(h, &SceneEventHandler::OnTouchFirstMove);
        cam->OnTouchMove.Add(h, &SceneEventHandler::OnTouchMove);
        cam->OnTouchLongTouch.Add(h, &SceneEventHandler::OnTouchLongTouch);
        if (pinch) cam->OnTouchMovePinch.Add(pinch, &SceneEventHandler::OnTouchMovePinch);
        // Remembered because the scene's camera or the answer of GetTouchHandler may be different
        // by the time of unbinding, and Remove must be given what Add was given.
        m_boundHandler = h;
        m_boundPinch = pinch;
        m_boundCamera = cam;
        return;
    }
    // Unbinds from the remembered camera, not the present one. The fields are cleared even when
    // that camera is gone, so a second call does nothing.
    SceneCamera* cam = m_boundCamera.Get();
    SceneEventHandler* h = m_boundHandler;
    SceneEventHandler* pinch = m_boundPinch;
    m_boundHandler = nullptr;
    m_boundPinch = nullptr;
    m_boundCamera.Reset();
    if (!cam || !h) return;
    cam->OnTouchBegin.Remove(h, &SceneEventHandler::OnTouchBegin);
    cam->OnTouchEnd.Remove(h, &SceneEventHandler::OnTouchEnd);
    cam->OnTouchCancel.Remove(h, &SceneEventHandler::OnTouchCancel);
    cam->OnTouchFirstMove.Remove(h, &SceneEventHandler::OnTouchFirstMove);
    cam->OnTouchMove.Remove(h, &SceneEventHandler::OnTouchMove);
    cam->OnTouchLongTouch.Remove(h, &SceneEventHandler::OnTouchLongTouch);
    if (pinch) cam->OnTouchMovePinch.Remove(pinch, &SceneEventHandler::OnTouchMovePinch);
}

// Gives null when the grid, the child or its Tilemap component is missing.
engine::Tilemap* TilemapScene::GetTilemap(const std::string& name) const {
    engine::Grid* grid = GetGrid();
    if (!grid) return nullptr;
    engine::Transform* child = grid->GetTransform()->Find(name);
    return child ? child->GetGameObject()->GetComponent<engine::Tilemap>() : nullptr;
}

engine::TilemapRenderer* TilemapScene::GetTilemapRenderer(const std::string& name) const {
    engine::Grid* grid = GetGrid();
    if (!grid) return nullptr;
    engine::Transform* child = grid->GetTransform()->Find(name);
    return child ? child->GetGameObject()->GetComponent<engine::TilemapRenderer>() : nullptr;
}

// Returns the layer of that name, making it when there is none. The sorting values are applied to
// an existing layer as well, and a missing renderer is added to it.
engine::Tilemap* TilemapScene::NewTilemap(const std::string& name, int sortLayerId, int sortOrder) {
    engine::Grid* grid = GetGrid();
    if (!grid) {
        XDebug::LogError("NewTilemap grid==null name:{0}", name);
        return nullptr;
    }
    engine::Tilemap* map = GetTilemap(name);
    engine::TilemapRenderer* renderer = nullptr;
    if (map) {
        renderer = map->GetGameObject()->GetComponent<engine::TilemapRenderer>();
        if (!renderer) renderer = map->GetGameObject()->AddComponent<engine::TilemapRenderer>();
    } else {
        // A run-time layer: made at the grid's origin, hidden and never saved with the scene. A path
        // name ("Ground/Road") is made as that path of children, reusing the parts that exist, so
        // GetTilemap finds the layer by the same name.
        engine::Transform* parent = grid->GetTransform();
        std::string_view rest = name;
        // Each round takes one part off the front: for "A/B/C" it handles "A", then "B", and
        // leaves "C" in rest as the layer's own name. A name without a slash skips the loop and is
        // made directly under the grid.
        for (size_t slash; (slash = rest.find('/')) != std::string_view::npos; rest.remove_prefix(slash + 1)) {
            const std::string part(rest.substr(0, slash));
            engine::Transform* next = parent->Find(part);
            if (!next) {
                auto* folder = engine::GameObject::Create(part, parent);
                folder->SetHideFlags(engine::HideFlags::HideAndDontSave);
                next = folder->GetTransform();
            }
            parent = next;
        }
        auto* go = engine::GameObject::Create(std::string(rest), parent);
        go->SetHideFlags(engine::HideFlags::HideAndDontSave);
        map = go->AddComponent<engine::Tilemap>();
        renderer = go->AddComponent<engine::TilemapRenderer>();
    }
    renderer->SetSortingLayerID(sortLayerId);
    renderer->SetSortingOrder(sortOrder);
    renderer->SetSortOrder(engine::TilemapRenderer::SortOrder::TopRight);
    return map;
}

// Needs an existing layer; unlike NewTilemap it makes none, but logs the name and returns.
void TilemapScene::SetTiles(const std::string& name, const std::vector<engine::Vector3Int>& cells,
                            engine::TileBase* tile) {
    engine::Tilemap* map = GetTilemap(name);
    if (!map) {
        XDebug::LogError("SetTiles tilemap==null name:{0}", name);
        return;
    }
    TilemapUtil::SetTiles(map, cells, tile);
}

void TilemapScene::AddTouchTarget(ITouchTarget* target) { AddEntry(_touchTargetList, _touchListDirty, target); }

void TilemapScene::RemoveTouchTarget(ITouchTarget* target) { RemoveEntry(_touchTargetList, _touchListDirty, target); }

void TilemapScene::AddTouchTargetCell(ITouchTargetCell* target) {
    AddEntry(_touchTargetCellList, _touchCellListDirty, target);
}

void TilemapScene::RemoveTouchTargetCell(ITouchTargetCell* target) {
    RemoveEntry(_touchTargetCellList, _touchCellListDirty, target);
}

// Point targets take precedence: cell targets are asked only when no point target is hit, however
// the two lie on the screen.
engine::GameObject* TilemapScene::GetScreenTarget(engine::Vector3 screenPos, int mask) {
    const engine::Vector3 world = ScreenToWorld(screenPos);
    if (engine::GameObject* hit = GetTouchTarget(world, mask)) return hit;
    return GetTouchTargetByCell(WorldToCell(world), mask);
}

// Files every live point target (after a change of the list): its transform is followed in the
// placement log, and the grid's cell side is about twice the mean size of the rectangles.
void TilemapScene::FileAllTouchTargets() {
    // Noted before the rectangles are read, so a move logged while reading them is picked up by
    // the next query and not lost.
    _touchLogAt = engine::PlacementLogEnd();
    _touchByTransform.clear();
    double sizes = 0;
    size_t withRect = 0;
    for (size_t i = 0; i < _touchTargetList.size(); ++i) {
        PointEntry& e = _touchTargetList[i];
        e.hasRect = Alive(e) && e.target->GetTouchHitRect(e.rect);
        e.nextSameTransform = kNoEntry;
        if (e.hasRect && std::isfinite(e.rect.width) && std::isfinite(e.rect.height)) {
            // Takes the longer side of each rectangle: 1 x 2 and 4 x 3 give 2 and 4, a mean of 3
            // and a cell side of 6. Infinite or NaN sizes are left out, as one of them would spoil
            // the mean.
            sizes += std::max(e.rect.width, e.rect.height);
            ++withRect;
        }
        engine::GameObject* go = Alive(e) ? e.target->gameObject() : nullptr;
        if (const engine::Transform* t = go ? go->GetTransform() : nullptr) {
            t->FollowPlacement();
            // Several targets can share a transform, so the map holds the latest index and each
            // entry links to the one before: targets 2 and 5 on one transform give 5, then 2, then
            // kNoEntry.
            auto [it, fresh] = _touchByTransform.try_emplace(t, static_cast<std::uint32_t>(i));
            if (!fresh) {
                e.nextSameTransform = it->second;
                it->second = static_cast<std::uint32_t>(i);
            }
        }
    }
    const double mean = withRect ? sizes / static_cast<double>(withRect) : 0;
    // Falls back to a side of 1 when no rectangle has a positive size, since the grid divides by
    // it.
    _touchGrid->Reset(mean > 0 ? static_cast<float>(2 * mean) : 1.0f, _touchTargetList.size());
    for (size_t i = 0; i < _touchTargetList.size(); ++i) {
        const PointEntry& e = _touchTargetList[i];
        if (Alive(e)) _touchGrid->File(static_cast<std::uint32_t>(i), e.hasRect ? &e.rect : nullptr);
    }
    _touchRectsValid = true;
}

// Refiles one target after a move. A dead one leaves the grid but stays in the list, because
// erasing it would shift the indices that the grid and the transform chains use.
void TilemapScene::FileTouchTarget(std::uint32_t index) {
    PointEntry& e = _touchTargetList[index];
    if (!Alive(e)) {
        e.hasRect = false;
        _touchGrid->Unfile(index);
        return;
    }
    e.hasRect = e.target->GetTouchHitRect(e.rect);
    _touchGrid->File(index, e.hasRect ? &e.rect : nullptr);
}

// Files again the targets of every transform logged since the last query; all of them when the
// log has dropped entries this scene did not read, or holds more entries than there are targets.
void TilemapScene::FollowTouchTargetMoves() {
    std::span<const engine::Transform* const> moved;
    if (!engine::PlacementLogSince(_touchLogAt, moved) || moved.size() > _touchTargetList.size()) {
        FileAllTouchTargets();
        return;
    }
    _touchLogAt = engine::PlacementLogEnd();
    for (const engine::Transform* t : moved) {
        auto it = _touchByTransform.find(t);
        // The log can name transforms that carry no target of this scene.
        if (it == _touchByTransform.end()) continue;
        for (std::uint32_t i = it->second; i != kNoEntry; i = _touchTargetList[i].nextSameTransform) FileTouchTarget(i);
    }
}

// Point targets are asked in list order as before, but only those filed in the grid cell under
// the point (and those without a rectangle): a target whose rectangle does not hold the point
// cannot be hit. The rectangles follow each target's own moves and collider changes through the
// placement log. A change made while the walk goes on (by a target's own test) makes the rest of
// the walk ask every target after the one that made it.
engine::GameObject* TilemapScene::GetTouchTarget(engine::Vector3 wolrdPos, int mask) {
    // Lower sort index first, then lower local y: index 1 at y = 5 is asked before index 2 at y =
    // 0. The heights are compared when a dirty list is sorted, not at every query.
    const auto less = [](const PointEntry& a, const PointEntry& b) {
        const int ia = a.target->GetTouchTargetSortIndex(), ib = b.target->GetTouchTargetSortIndex();
        if (ia != ib) return ia < ib;
        return LocalY(a.target->gameObject()) < LocalY(b.target->gameObject());
    };
    if (_touchListDirty) {
        _touchListDirty = false;
        // Pruning and sorting give the targets new indices, so everything filed under the old ones
        // has to be filed again.
        _touchRectsValid = false;
        std::erase_if(_touchTargetList, [](const PointEntry& e) { return !Alive(e); });
        std::stable_sort(_touchTargetList.begin(), _touchTargetList.end(), less);
    }
    if (!_touchRectsValid)
        FileAllTouchTargets();
    else if (_touchLogAt != engine::PlacementLogEnd())
        FollowTouchTargetMoves();

    const engine::Vector2 p = wolrdPos.XY();
    _touchGrid->Candidates(p, _touchCandidates);
    // Kept together with the list's size to notice, after each target's test, whether that test
    // moved something or changed the list.
    const std::uint64_t logAt = _touchLogAt;
    const size_t listSize = _touchTargetList.size();
    // By index and from a copy: a target's test may change the registry or the candidates.
    for (size_t k = 0; k < _touchCandidates.size(); ++k) {
        const std::uint32_t i = _touchCandidates[k];
        const PointEntry& e = _touchTargetList[i];
        // Saves the virtual call for targets in the same cell whose rectangle misses the point. A
        // target without a rectangle has to be asked.
        if (e.hasRect && !engine::Collider2D::InHitRect(e.rect, p)) continue;
        auto* target = e.target;
        if (Alive(e) && target->GetTouchTarget(wolrdPos, mask)) return target->gameObject();
        // From here on the candidates may be out of date, so the walk goes on over the list
        // itself, testing no rectangles, and ends there.
        if (engine::PlacementLogEnd() != logAt || _touchListDirty || _touchTargetList.size() != listSize) {
            for (size_t j = i + 1; j < _touchTargetList.size(); ++j) {
                auto* next = _touchTargetList[j].target;
                if (Alive(_touchTargetList[j]) && next->GetTouchTarget(wolrdPos, mask)) return next->gameObject();
            }
            return nullptr;
        }
    }
    return nullptr;
}

// Cell targets are ordered by local y alone, the lowest first, and each is asked in turn, as they
// are not filed in a grid.
engine::GameObject* TilemapScene::GetTouchTargetByCell(engine::Vector3Int cellpos, int mask) {
    return FirstHit(
        _touchTargetCellList, _touchCellListDirty,
        [](const CellEntry& a, const CellEntry& b) {
            return LocalY(a.target->gameObject()) < LocalY(b.target->gameObject());
        },
        [&](ITouchTargetCell* target) { return target->GetTouchTargetCell(cellpos, mask); });
}

// Lists an object once. The walkable flag decides only about the log entry, not about the listing.
void TilemapScene::AddWalkableObject(SceneObjectComp* obj) {
    if (!obj) return;
    if (!obj->GetIsWalkable()) XDebug::LogError("AddWalkableObject obj.IsWalkable == false");
    if (IsWalkableListed(obj)) return;
    _walkableObjectList.emplace_back(obj);
}

// Also drops entries whose object is gone. An object that was never listed does no harm, which
// SceneObjectComp::OnDisable relies on.
void TilemapScene::RemoveWalkableObject(SceneObjectComp* obj) {
    std::erase_if(_walkableObjectList, [&](const engine::Ref<SceneObjectComp>& r) { return !r || r.Get() == obj; });
}

bool TilemapScene::IsWalkableListed(const SceneObjectComp* obj) const {
    return std::any_of(_walkableObjectList.begin(), _walkableObjectList.end(),
                       [&](const engine::Ref<SceneObjectComp>& r) { return r && r.Get() == obj; });
}

// Where the cell rectangles of two objects overlap, the one listed first is returned.
SceneObjectComp* TilemapScene::GetWalkableObject(engine::Vector3Int pos) const {
    for (const auto& r : _walkableObjectList)
        if (SceneObjectComp* o = r.Get(); o && o->GetCellBounds().Contains(pos)) return o;
    return nullptr;
}

// Conversions. Without a grid, grid-local is world and no cell math applies (all answers zero).
engine::Vector3 TilemapScene::CellToLocal(engine::Vector3Int p) const {
    const engine::Grid* g = GetGrid();
    return g ? g->CellToLocal(p) : engine::Vector3{};
}

// Unlike GetCellCenterLocal, this flattens the result to z = 0.
engine::Vector3 TilemapScene::CellToLocalCenter(engine::Vector3Int p) const {
    engine::Vector3 c = GetCellCenterLocal(p);
    c.z = 0;
    return c;
}

engine::Vector3 TilemapScene::GetCellCenterLocal(engine::Vector3Int p) const {
    const engine::Grid* g = GetGrid();
    return g ? g->GetCellCenterLocal(p) : engine::Vector3{};
}

engine::Vector3 TilemapScene::GetCellCenterWorld(engine::Vector3Int p) const { return LocalToWorld(GetCellCenterLocal(p)); }

engine::Vector3Int TilemapScene::LocalToCell(engine::Vector3 p) const {
    const engine::Grid* g = GetGrid();
    return g ? g->LocalToCell(p) : engine::Vector3Int{};
}

engine::Vector3 TilemapScene::LocalToWorld(engine::Vector3 p) const {
    const engine::Grid* g = GetGrid();
    return g ? g->LocalToWorld(p) : p;
}

engine::Vector3 TilemapScene::WorldToLocal(engine::Vector3 p) const {
    const engine::Grid* g = GetGrid();
    return g ? g->WorldToLocal(p) : p;
}

// Cells are defined in the grid's space, so a world position has to pass through WorldToLocal
// first; a moved or scaled grid would otherwise give the wrong cell.
engine::Vector3Int TilemapScene::WorldToCell(engine::Vector3 p) const { return LocalToCell(WorldToLocal(p)); }

engine::Vector3 TilemapScene::CellToWorld(engine::Vector3Int p) const { return LocalToWorld(CellToLocal(p)); }

engine::Vector3 TilemapScene::CellToScreen(engine::Vector3Int p) const { return WorldToScreen(CellToWorld(p)); }

// Gives the zero vector without a scene camera, which a caller cannot tell from a real screen
// position of zero.
engine::Vector3 TilemapScene::WorldToScreen(engine::Vector3 p) const {
    SceneCamera* sc = GetSceneCamera();
    engine::Camera* cam = sc ? sc->GetCamera() : nullptr;
    return cam ? cam->WorldToScreenPoint(p) : engine::Vector3{};
}

engine::Vector3 TilemapScene::ScreenToWorld(engine::Vector3 p) const {
    SceneCamera* sc = GetSceneCamera();
    engine::Camera* cam = sc ? sc->GetCamera() : nullptr;
    engine::Vector3 w = cam ? cam->ScreenToWorldPoint(p) : engine::Vector3{};
    // Puts the point on the plane z = 0, whatever depth the camera gave it, so the touch queries
    // and cell conversions start from a flat position.
    w.z = 0;
    return w;
}

engine::Vector3Int TilemapScene::ScreenToCell(engine::Vector3 p) const { return WorldToCell(ScreenToWorld(p)); }

engine::Vector3 TilemapScene::ScreenToLocal(engine::Vector3 p) const { return WorldToLocal(ScreenToWorld(p)); }

// Documents set the three serialized fields (_grid, _sceneData, _sceneCamera); scripts read them
// through the read-only properties. Touch targets are registered by their concrete classes.
ENGINE_REGISTER(TilemapScene) {
    using M = TilemapScene;
    using engine::Vector3;
    using engine::Vector3Int;
    // SceneBlock and AstartFinder are handed out as shared pointers, so a script can keep them
    // after OnDestroy has released the scene's own.
    engine::lua::Class<M>("VIror.TilemapScene").Base<engine::Behaviour>()
        .Property("_grid", &M::GetGrid, &M::SetGridField)
        .Property("GearActiveGroupMgr", &M::GetGearActiveGroupMgr)
        .Property("_sceneData", &M::GetSceneData, &M::SetSceneData)
        .Property("_sceneCamera", &M::GetSceneCamera, &M::SetSceneCameraField)
        .Field("mbShowMoveBlock", &M::mbShowMoveBlock)
        .Property("SceneCamera", &M::GetSceneCamera)
        .Property("Grid", &M::GetGrid)
        .Property("DynamicRoot", &M::GetDynamicRoot)
        .Property("SceneBlock", [](const M& m) { return m.GetSceneBlockShared(); })
        .Property("AstartFinder", [](const M& m) { return m.GetAstartFinderShared(); })
        .Method("OnSetInputEvent", &M::OnSetInputEvent)
        .Method("LoadSceneData", &M::LoadSceneData)
        .Method("GetScreenTarget", &M::GetScreenTarget)
        .Method("GetTouchTarget", &M::GetTouchTarget)
        .Method("GetTouchTargetByCell", &M::GetTouchTargetByCell)
        .Method("GetTilemap", &M::GetTilemap)
        .Method("GetTilemapRenderer", &M::GetTilemapRenderer)
        .Method("NewTilemap", &M::NewTilemap)
        .Method("SetTiles", &M::SetTiles)
        .Method("AddTouchTarget", &M::AddTouchTarget)
        .Method("RemoveTouchTarget", &M::RemoveTouchTarget)
        .Method("AddTouchTargetCell", &M::AddTouchTargetCell)
        .Method("RemoveTouchTargetCell", &M::RemoveTouchTargetCell)
        .Method("AddWalkableObject", &M::AddWalkableObject)
        .Method("RemoveWalkableObject", &M::RemoveWalkableObject)
        .Method("GetWalkableObject", &M::GetWalkableObject)
        .Method("CellToLocal", &M::CellToLocal)
        .Method("CellToLocalCenter", &M::CellToLocalCenter)
        .Method("GetCellCenterLocal", &M::GetCellCenterLocal)
        .Method("GetCellCenterWorld", &M::GetCellCenterWorld)
        .Method("LocalToCell", &M::LocalToCell)
        .Method("LocalToWorld", &M::LocalToWorld)
        .Method("WorldToLocal", &M::WorldToLocal)
        .Method("WorldToCell", &M::WorldToCell)
        .Method("CellToWorld", &M::CellToWorld)
        .Method("CellToScreen", &M::CellToScreen)
        .Method("WorldToScreen", &M::WorldToScreen)
        .Method("ScreenToWorld", &M::ScreenToWorld)
        .Method("ScreenToCell", &M::ScreenToCell)
        .Method("ScreenToLocal", &M::ScreenToLocal)
        .DocumentOnly({"_grid", "_sceneData", "_sceneCamera", "mbShowMoveBlock"});
}

}  // namespace VIror
