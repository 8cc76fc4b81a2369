/*
 * Shows under a moved building which cells are good and where its entries are. SetBuildingEntry()
 * and SetGridValidState() both lay the cells out through SetGridSize(), then the first places the
 * arrows and the second sets cell sprites and the arrows' animation flag. The gate cell is picked
 * during that layout, so GateX and GateY must be set before it. SetGridSpriteOrder() and the
 * animation flag reach active objects only and therefore belong after the layout, while Update()
 * just fades the picked gate.
 */
#include "XGame/Scene_Home/Building/BuildingMovePreviewGrid.h"

#include <cmath>

#include "VIror/Base/Log/XDebug.h"
#include "XGame/Scene_Home/Building/BuildingComp.h"
#include "XGame/Scene_Home/MainScene.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/lua/Register.h"
#include "engine/render/Animator.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/DocumentAsset.h"
#include "engine/scene/Instantiate.h"

namespace VIror {

namespace {

using engine::GameObject, engine::SpriteRenderer, engine::Vector3, engine::Vector3Int;

// Turns footprint coordinates into the isometric diamond: one step in x moves (0.5, 0.25), one
// step in y moves (-0.5, 0.25).
engine::Vector3 FootprintLocal(float x, float y) { return {(x - y) * 0.5f, (x + y) * 0.25f, 0}; }

SpriteRenderer* RendererOf(GameObject* go) { return go ? go->GetComponentInChildren<SpriteRenderer>(true) : nullptr; }

engine::Sprite* SpriteAt(const std::vector<engine::Ref<engine::Sprite>>& list, size_t i) {
    return i < list.size() ? list[i].Get() : nullptr;
}

// This and Refs() keep order and null entries, because the position in the list carries the
// meaning: 0 is the good sprite, 1 the bad one.
std::vector<engine::Sprite*> Sprites(const std::vector<engine::Ref<engine::Sprite>>& refs) {
    std::vector<engine::Sprite*> out;
    for (const auto& r : refs) out.push_back(r.Get());
    return out;
}
std::vector<engine::Ref<engine::Sprite>> Refs(const std::vector<engine::Sprite*>& sprites) {
    return {sprites.begin(), sprites.end()};
}

}  // namespace

// Both lists start with two null slots, so gridSprite counts as filled even before sprites are
// assigned.
BuildingMovePreviewGrid::BuildingMovePreviewGrid()
    : gridSprite(2), doorGridSprite(2), ArrowStateId(engine::Animator::StringToHash("ArrowState")) {}

void BuildingMovePreviewGrid::SetGridSize(Vector3Int size) {
    // Update() may have left the old gate cell half faded, so it goes back to full white before
    // another cell can become the gate.
    if (GameObject* gate = _gateObj.Get()) {
        if (auto* r = RendererOf(gate)) r->SetColor({1, 1, 1, 1});
    }
    _gateObj.Reset();
    const int x = size.x, y = size.y;
    // With an unchanged size the cells already lie right; only the gate is picked again, as its
    // coordinates may have changed.
    if (size == _gridSize) {
        for (int i = 0; i < y; ++i)
            for (int j = 0; j < x; ++j)
                if (j == _gateX && i == _gateY) {
                    size_t k = static_cast<size_t>(i * x + j);
                    if (k < _gridObjectList.size()) _gateObj = _gridObjectList[k].Get();
                    return;
                }
        return;
    }
    _gridSize = size;
    const long cells = x > 0 && y > 0 ? static_cast<long>(x) * y : 0;
    if (cells > 100) XDebug::LogWarning("Grid Too Much!!!!");
    while (static_cast<long>(_gridObjectList.size()) < cells) {
        GameObject* go = GameObject::Create("gridpreview" + std::to_string(_gridObjectList.size()), GetTransform());
        auto* r = go->AddComponent<SpriteRenderer>();
        r->SetSortingLayerName(sortingLayerName);
        r->SetSortingOrder(sortingOrder);
        _gridObjectList.emplace_back(go);
    }
    for (int i = 0; i < y; ++i)
        for (int j = 0; j < x; ++j) {
            GameObject* go = _gridObjectList[static_cast<size_t>(i * x + j)].Get();
            if (!go) continue;
            // Pooled cells must be placed again when the width changes, because the index is row
            // by row: index 3 is column 1 of row 1 at width 2, but column 0 of row 1 at width 3.
            go->GetTransform()->SetLocalPosition(FootprintLocal(static_cast<float>(j), static_cast<float>(i)));
            go->SetActive(true);
            if (j == _gateX && i == _gateY) _gateObj = go;
        }
    for (size_t k = static_cast<size_t>(cells); k < _gridObjectList.size(); ++k)
        if (GameObject* go = _gridObjectList[k].Get()) go->SetActive(false);
}

void BuildingMovePreviewGrid::SetGridValidState(BuildingComp* comp) {
    if (!comp) return;
    const engine::BoundsInt b = comp->GetCellBounds();
    SetGridSize(b.size);
    if (gridSprite.empty()) return;
    engine::Sprite* good = SpriteAt(gridSprite, 0);
    engine::Sprite* bad = SpriteAt(gridSprite, 1);
    bool ok = true;
    const BuildingPlaceType type = comp->GetPlaceType();
    // These two types depend on the footprint as a whole, so every active cell shows the one
    // answer of CanPlaceNow(). The other types get an answer for each cell, and one bad cell turns
    // ok false.
    if (type == BuildingPlaceType::AdjacentRiver || type == BuildingPlaceType::LandAndRiver) {
        ok = comp->CanPlaceNow();
        for (auto& ref : _gridObjectList)
            if (GameObject* go = ref.Get(); go && go->IsActiveSelf())
                if (auto* r = RendererOf(go)) r->SetSprite(ok ? good : bad);
    } else {
        for (int i = 0; i < b.size.y; ++i)
            for (int j = 0; j < b.size.x; ++j) {
                const bool cellOk = comp->CanPlaceByPos({b.position.x + j, b.position.y + i, 0});
                // The index is in range because SetGridSize() above has just grown the pool to
                // this footprint.
                if (auto* r = RendererOf(_gridObjectList[static_cast<size_t>(i * b.size.x + j)].Get()))
                    r->SetSprite(cellOk ? good : bad);
                if (!cellOk) ok = false;
            }
    }
    for (auto& ref : _entryObjectList)
        if (GameObject* go = ref.Get(); go && go->IsActiveSelf())
            if (auto* anim = go->GetComponentInChildren<engine::Animator>(true)) anim->SetBool(ArrowStateId, ok);
}

// Slots must be filled without gaps, so k may be at most the pool size. A slot is added even when
// no arrow could be made, which keeps index and k in step.
int BuildingMovePreviewGrid::PlaceArrow(int k, float x, float y, bool flipY) {
    GameObject* arrow = nullptr;
    if (static_cast<size_t>(k) < _entryObjectList.size()) {
        arrow = _entryObjectList[static_cast<size_t>(k)].Get();
    } else if (const engine::Template* prefab = entryArrowPrefab.Get()) {
        arrow = engine::Instantiate(prefab, Vector3{}, engine::Quaternion(), nullptr);
        if (arrow) {
            arrow->GetTransform()->SetParent(GetTransform(), false);
            arrow->SetName("gridentry" + std::to_string(k));
        }
        _entryObjectList.emplace_back(arrow);
    } else {
        _entryObjectList.emplace_back(nullptr);  // no template: the slot stays empty
    }
    if (arrow) {
        arrow->GetTransform()->SetLocalPosition(FootprintLocal(x, y));
        arrow->SetActive(true);
        if (auto* r = RendererOf(arrow)) {
            // A pooled arrow may have served another side before, so both flips are set anew.
            r->SetFlipX(false);
            r->SetFlipY(flipY);
        }
    }
    return k + 1;
}

void BuildingMovePreviewGrid::SetBuildingEntry(BuildingComp* comp) {
    if (!comp) return;
    const Vector3Int size = comp->GetCellBounds().size;
    SetGridSize(size);
    const float X = static_cast<float>(size.x), Y = static_cast<float>(size.y);
    // cx and cy are the middle of the footprint in cell steps. For 3 by 2 they are 1 and 0.5, so
    // the left arrow goes to (-1, 0.5), locally (-0.75, -0.125), and the right one to (1, -1),
    // locally (1, 0).
    const float cx = (X - 1) / 2, cy = (Y - 1) / 2;
    auto left = [&](int k) { return PlaceArrow(k, -1, cy, false); };
    auto right = [&](int k) { return PlaceArrow(k, cx, -1, true); };
    auto allRound = [&](int k) {
        k = PlaceArrow(k, cx + 0.5f, Y + 0.5f, true);
        return PlaceArrow(k, X + 0.5f, cy + 0.5f, false);
    };
    const int s = comp->GetRawEntrySide();
    const bool turned = comp->GetDir() != 0;
    int k = 0;
    if (turned && s == static_cast<int>(BuildingEntrySideType::Right)) k = left(k);
    else if (turned && s == static_cast<int>(BuildingEntrySideType::Left)) k = right(k);
    else switch (static_cast<BuildingEntrySideType>(s)) {
            case BuildingEntrySideType::Left: k = left(k); break;
            case BuildingEntrySideType::Right: k = right(k); break;
            // The inner call runs first, so the right arrow takes slot 0 and the left one slot 1;
            // AllRound adds slots 2 and 3. Arrows from k on are hidden below, which for None means
            // the entire pool.
            case BuildingEntrySideType::Both: k = left(right(k)); break;
            case BuildingEntrySideType::AllRound: k = allRound(left(right(k))); break;
            default: break;
        }
    for (size_t i = static_cast<size_t>(k); i < _entryObjectList.size(); ++i)
        if (GameObject* go = _entryObjectList[i].Get()) go->SetActive(false);
}

// Inactive pool objects keep their old layer and order. Arrows get order + 1 so that they draw
// above the cells.
void BuildingMovePreviewGrid::SetGridSpriteOrder(int layer, int order) {
    for (auto& ref : _gridObjectList)
        if (GameObject* go = ref.Get(); go && go->IsActiveSelf())
            if (auto* r = RendererOf(go)) {
                r->SetSortingLayerID(layer);
                r->SetSortingOrder(order);
            }
    for (auto& ref : _entryObjectList)
        if (GameObject* go = ref.Get(); go && go->IsActiveSelf())
            if (auto* r = RendererOf(go)) {
                r->SetSortingLayerID(layer);
                r->SetSortingOrder(order + 1);
            }
}

void BuildingMovePreviewGrid::Update() {
    if (!_bSetupGate) return;
    GameObject* gate = _gateObj.Get();
    if (!gate) return;
    const float t = engine::Time::GetTime();
    // A triangle wave of two seconds: alpha is 1 at t = 0, 0.5 at 0.5, 0 at 1 and 0.5 again at
    // 1.5.
    const float alpha = std::abs(std::fmod(t, 2.0f) * 0.5f - 0.5f) * 2;
    if (auto* r = RendererOf(gate)) r->SetColor({1, 1, 1, alpha});
}

void BuildingMovePreviewGrid::OnDestroy() {
    for (auto* list : {&_gridObjectList, &_entryObjectList}) {
        for (auto& ref : *list)
            if (GameObject* go = ref.Get()) engine::Object::Destroy(go);
        list->clear();
    }
    _gateObj.Reset();
}

ENGINE_REGISTER(BuildingMovePreviewGrid) {
    using G = BuildingMovePreviewGrid;
    // Setting GateX or GateY from a script only stores the number; the blinking cell changes at
    // the next layout.
    engine::lua::Class<G>("VIror.BuildingMovePreviewGrid").Base<engine::Behaviour>()
        .Field("sortingLayerName", &G::sortingLayerName)
        .Field("sortingOrder", &G::sortingOrder)
        .Property("gridSprite", [](const G& g) { return Sprites(g.gridSprite); },
                  [](G& g, const std::vector<engine::Sprite*>& v) { g.gridSprite = Refs(v); })
        .Property("doorGridSprite", [](const G& g) { return Sprites(g.doorGridSprite); },
                  [](G& g, const std::vector<engine::Sprite*>& v) { g.doorGridSprite = Refs(v); })
        .Field("entryArrowPrefab", &G::entryArrowPrefab)
        .Property("SetupGate", &G::GetSetupGate, &G::SetSetupGate)
        .Property("GateX", &G::GetGateX, &G::SetGateX)
        .Property("GateY", &G::GetGateY, &G::SetGateY)
        .Method("SetGridValidState", &G::SetGridValidState)
        .Method("SetBuildingEntry", &G::SetBuildingEntry)
        .Method("SetGridSpriteOrder", &G::SetGridSpriteOrder);
}

}  // namespace VIror
