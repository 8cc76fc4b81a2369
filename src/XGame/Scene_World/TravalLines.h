#pragma once
// Trade routes drawn on the world map as line renderers. The scripts create a line with one of the
// component's materials and get its id (from 100, never reused), set its width, transparency and
// draw order, and give it world points or grid cells; they remove it by id. Lines are looked up by
// id in creation order. Main thread only.
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/math/Vector.h"
#include "engine/render/Fwd.h"
#include "engine/tilemap/Fwd.h"

namespace VIror {

class TravalLines : public engine::Behaviour {
public:
    struct LineInfo {
        int id = 0;
        int matIndex = 0;
        engine::Ref<engine::GameObject> gameObject;
        engine::Ref<engine::LineRenderer> renderer;
    };

    const char* GetTypeName() const override { return "TravalLines"; }

    engine::Grid* GetGrid() const;
    void SetGrid(engine::Grid* grid);
    const std::string& GetDefaultSortingLayer() const { return _defaultSorttingLayer; }
    void SetDefaultSortingLayer(std::string name) { _defaultSorttingLayer = std::move(name); }
    int GetDefaultOrderInLayer() const { return _defaultOrderInLayer; }
    void SetDefaultOrderInLayer(int order) { _defaultOrderInLayer = order; }
    std::vector<engine::Material*> GetMaterials() const;
    void SetMaterials(const std::vector<engine::Material*>& materials);
    int GetMaterialsCount() const { return static_cast<int>(_materials.size()); }

    // A child "Line" of this object with a line renderer of that material (tiled along the line,
    // the default sorting layer and order); its id, or -1 for an index outside the materials.
    int CreateLine(int matIndex);
    // Destroys the line's renderer and object; false when no line has the id.
    bool RemoveLine(int id);
    void SetLineWidth(int id, float width);
    // Start and end colour white with that alpha.
    void SetLineAlpha(int id, float alpha);
    // The sorting order becomes the default order plus order.
    void SetLineOrder(int id, int order);
    // The positions become the points, unchanged. False, drawing nothing, for an unknown line, a
    // line whose renderer is gone, a missing grid or fewer than two points.
    bool DrawPointList(int id, const std::vector<engine::Vector3>& pointList);
    // The positions become the grid-local centres of the cells, in list order; false as above.
    bool DrawCellPointList(int id, const std::vector<engine::Vector3Int>& cellList);

    const std::vector<LineInfo>& GetLineList() const { return _lineList; }

    // In a scene that runs without the game: two test routes found by the path tester on the
    // object "A*", each a line of a material picked at random. Without that object, its tester or
    // a material, one logged error and no line.
    void Start() override;

private:
    LineInfo* Find(int id);
    bool Draw(int id, const std::vector<engine::Vector3>& points);

    engine::Ref<engine::Grid> _grid;
    std::string _defaultSorttingLayer = "Default";
    int _defaultOrderInLayer = 0;
    std::vector<engine::Ref<engine::Material>> _materials;
    int _idSeed = 100;
    std::vector<LineInfo> _lineList;
};

}  // namespace VIror
