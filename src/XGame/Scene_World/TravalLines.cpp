/*
 * Manages a list of route lines, each a child object with its own line renderer, that scripts
 * drive by id. CreateLine adds an entry, the setters and Draw look it up through Find, and
 * RemoveLine takes it out. The entries hold engine references, so each use fetches the renderer
 * and tests it for null first. Both public draw methods end in Draw, cells being turned into
 * points through the grid beforehand.
 */
#include "XGame/Scene_World/TravalLines.h"

#include <algorithm>

#include "VIror/Base/Log/XDebug.h"
#include "VIror/Core/GameContext.h"
#include "XGame/Scene_World/AStartTilemap.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/lua/Register.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/tilemap/Grid.h"

namespace VIror {

engine::Grid* TravalLines::GetGrid() const { return _grid.Get(); }
void TravalLines::SetGrid(engine::Grid* grid) { _grid = grid; }

std::vector<engine::Material*> TravalLines::GetMaterials() const {
    std::vector<engine::Material*> out;
    // Order and length are kept, so a position in the result is the matIndex that CreateLine
    // expects.
    for (const auto& m : _materials) out.push_back(m.Get());
    return out;
}

void TravalLines::SetMaterials(const std::vector<engine::Material*>& materials) {
    // Replaces the whole list. Lines that exist already keep the material set on their renderer;
    // only later CreateLine calls use the new one.
    _materials.assign(materials.begin(), materials.end());
}

TravalLines::LineInfo* TravalLines::Find(int id) {
    // The pointer returned points into the vector, so it holds only until CreateLine or RemoveLine
    // changes the list. Callers use it at once and do not store it.
    const auto at = std::find_if(_lineList.begin(), _lineList.end(), [&](const LineInfo& l) { return l.id == id; });
    return at == _lineList.end() ? nullptr : &*at;
}

int TravalLines::CreateLine(int matIndex) {
    // Checked before anything is created, so a refused index leaves no child object behind and
    // uses up no id. With no materials even index 0 is refused.
    if (matIndex < 0 || matIndex >= GetMaterialsCount()) return -1;
    auto* go = engine::GameObject::Create("Line");
    go->GetTransform()->SetParent(GetTransform(), false);
    auto* renderer = go->AddComponent<engine::LineRenderer>();
    renderer->SetSharedMaterial(_materials[static_cast<size_t>(matIndex)].Get());
    renderer->SetTextureMode(engine::LineTextureMode::Tile);
    renderer->SetSortingLayerName(_defaultSorttingLayer);
    renderer->SetSortingOrder(_defaultOrderInLayer);
    const int id = _idSeed++;
    _lineList.push_back({id, matIndex, engine::Ref<engine::GameObject>(go), engine::Ref<engine::LineRenderer>(renderer)});
    return id;
}

bool TravalLines::RemoveLine(int id) {
    const auto at = std::find_if(_lineList.begin(), _lineList.end(), [&](const LineInfo& l) { return l.id == id; });
    if (at == _lineList.end()) return false;
    // Copied because erase invalidates the iterator. The entry leaves the list before the engine
    // objects are destroyed, so lookups by this id already fail by then.
    const LineInfo line = *at;
    _lineList.erase(at);
    // Renderer and object are tested separately, since either may already be gone.
    if (engine::LineRenderer* renderer = line.renderer.Get()) engine::Object::Destroy(renderer);
    if (engine::GameObject* go = line.gameObject.Get()) engine::Object::Destroy(go);
    return true;
}

void TravalLines::SetLineWidth(int id, float width) {
    LineInfo* line = Find(id);
    engine::LineRenderer* renderer = line ? line->renderer.Get() : nullptr;
    if (!renderer) return;
    // Both ends get the same value, which keeps the line equally wide along its length.
    renderer->SetStartWidth(width);
    renderer->SetEndWidth(width);
}

void TravalLines::SetLineAlpha(int id, float alpha) {
    LineInfo* line = Find(id);
    engine::LineRenderer* renderer = line ? line->renderer.Get() : nullptr;
    if (!renderer) return;
    const engine::Color white(1, 1, 1, alpha);
    renderer->SetStartColor(white);
    renderer->SetEndColor(white);
}

void TravalLines::SetLineOrder(int id, int order) {
    LineInfo* line = Find(id);
    if (engine::LineRenderer* renderer = line ? line->renderer.Get() : nullptr)
        renderer->SetSortingOrder(_defaultOrderInLayer + order);
}

bool TravalLines::Draw(int id, const std::vector<engine::Vector3>& points) {
    LineInfo* line = Find(id);
    engine::LineRenderer* renderer = line ? line->renderer.Get() : nullptr;
    // The grid is required here for world points too, although they need no conversion. A refused
    // call leaves the positions of the last draw in place.
    if (!renderer || !_grid || points.size() < 2) return false;
    // The count follows the new list on each draw: a route of 3 points after one of 5 sets it to
    // 3.
    renderer->SetPositionCount(static_cast<int>(points.size()));
    renderer->SetPositions(points);
    return true;
}

bool TravalLines::DrawPointList(int id, const std::vector<engine::Vector3>& pointList) { return Draw(id, pointList); }

bool TravalLines::DrawCellPointList(int id, const std::vector<engine::Vector3Int>& cellList) {
    engine::Grid* grid = _grid.Get();
    // Tested before the conversion because the loop below dereferences the grid; Draw checks the
    // remaining conditions.
    if (!grid || cellList.size() < 2) return false;
    std::vector<engine::Vector3> points;
    points.reserve(cellList.size());
    for (const engine::Vector3Int& cell : cellList) points.push_back(grid->GetCellCenterLocal(cell));
    return Draw(id, points);
}

void TravalLines::Start() {
    // With the game running, lines come only from calls to CreateLine made elsewhere.
    if (GameContext::GameMode) return;
    engine::GameObject* holder = engine::GameObject::Find("A*");
    AStartTilemap* tester = holder ? holder->GetComponent<AStartTilemap>() : nullptr;
    // An empty material list must stop here, as the random pick below needs at least one index to
    // choose from.
    if (!tester || _materials.empty()) {
        XDebug::LogError("TravalLines: the test routes need the object \"A*\" with its AStartTilemap and a material");
        return;
    }
    // Each row is a start and an end cell: the first route runs from (18, -14) to (44, -21).
    const engine::Vector3Int routes[2][2] = {{{18, -14, 0}, {44, -21, 0}}, {{20, -20, 0}, {49, 0, 0}}};
    for (const auto& route : routes) {
        const int id = CreateLine(engine::Random::Range(0, GetMaterialsCount()));
        SetLineWidth(id, 0.5f);
        SetLineAlpha(id, 1.0f);
        // Without a path the line still exists with its width and alpha, but is given no
        // positions.
        if (const auto& cells = tester->FindPath(route[0], route[1], false)) DrawCellPointList(id, *cells);
    }
}

ENGINE_REGISTER(TravalLines) {
    using M = TravalLines;
    engine::lua::Class<M>("VIror.TravalLines")
        .Base<engine::Behaviour>()
        .Property("_grid", &M::GetGrid, &M::SetGrid)
        .Property("_defaultSorttingLayer", &M::GetDefaultSortingLayer, &M::SetDefaultSortingLayer)
        .Property("_defaultOrderInLayer", &M::GetDefaultOrderInLayer, &M::SetDefaultOrderInLayer)
        .Property("_materials", &M::GetMaterials, &M::SetMaterials)
        .Property("MaterialsCount", &M::GetMaterialsCount)
        .Method("CreateLine", &M::CreateLine)
        .Method("RemoveLine", &M::RemoveLine)
        .Method("SetLineWidth", &M::SetLineWidth)
        .Method("SetLineAlpha", &M::SetLineAlpha)
        .Method("SetLineOrder", &M::SetLineOrder)
        .Method("DrawPointList", &M::DrawPointList)
        .Method("DrawCellPointList", &M::DrawCellPointList)
        .DocumentOnly({"_grid", "_defaultSorttingLayer", "_defaultOrderInLayer", "_materials"});
}

}  // namespace VIror
