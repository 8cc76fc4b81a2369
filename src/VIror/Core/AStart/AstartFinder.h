#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "VIror/Core/AStart/AstartParam.h"
#include "engine/math/Vector.h"

namespace VIror {

// A* search on a rectangular grid of cells, one byte of a layer per cell, in 4, 8 or hexagonal 6
// directions, under the weight function of the attached AstartParam. Grid cells run from (0, 0) to
// (width - 1, height - 1); the per-cell index is x + y * width, the layer's block index.
//
// Step costs are 5 per straight step and 7 per diagonal step (0 in 6-direction mode); the estimate
// is 5 x the Manhattan distance. Among open nodes of equal f the one met most recently is expanded
// first, except the open list's head, which goes before all of them: the start, and after each
// expansion of the head the node met most recently by then. Costs are 64-bit, so weights of any
// size never wrap; z of a path cell still carries the cell's int weight.
//
// All finders share one node store of MAX_NODE slots: a search on any finder ends the path of the
// previous search of every other finder, so read a path with GetPointList before the next search.
// Main thread only; not re-entrant: a search started from inside a weight function is refused.
class AstartFinder {
public:
    static constexpr int MAX_NODE = 90000;
    // Result of Find and FindNext when the step budget ran out before the goal was taken.
    static constexpr uint32_t StepBudgetSpent = 0xFFFFFFFFu;

    // One node of the shared store. Nodes refer to each other by slot number; slot 0 is never used.
    struct TLink {
        int64_t h = 0;   // cost from the start
        int x = 0;       // grid cell
        int y = 0;
        int64_t f = 0;   // h plus the estimate to the goal
        int w = 0;       // the cell's weight
        int father = 0;  // slot of the node it was reached from; 0 for the start
        int index = 0;   // its own slot while open; 0 once closed
        void Clear() { *this = TLink{}; }
    };

    AstartFinder();
    ~AstartFinder();
    AstartFinder(const AstartFinder&) = delete;
    AstartFinder& operator=(const AstartFinder&) = delete;

    // The parameters used by later searches; null: 8 directions, no weights.
    void SetAstartParam(std::shared_ptr<AstartParam> param) { m_param = std::move(param); }
    const std::shared_ptr<AstartParam>& GetAstartParam() const { return m_param; }

    // Keeps `data` by reference as the layer and sizes the per-cell buffers. False, leaving the
    // finder without a grid, for a null layer, a negative size or a layer shorter than
    // width * height; false without any change while this finder is searching.
    bool LoadData(int width, int height, ByteArray data);

    // Searches from grid cell `from` to grid cell `to` (z ignored). Answers the number of path
    // nodes, start and goal included; 0 when there is no path (also: no grid, start or goal
    // outside the grid, start blocked, node budget reached, called from inside a search);
    // StepBudgetSpent when more than iMaxStep + 1 expansions would be needed.
    uint32_t Find(engine::Vector3Int from, engine::Vector3Int to, int iMaxStep);
    // Continues the last search of this finder with a new step budget; 0 when another search of
    // any finder came in between.
    uint32_t FindNext(int iMaxStep);
    // Appends the last path, start first, one (x, y, weight) per grid cell. False, appending
    // nothing, when the last search found no path or its path was ended by a later search.
    bool GetPointList(std::vector<engine::Vector3Int>& outList) const;

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    const ByteArray& GetLayer() const { return m_blockBuffer; }

private:
    // Per-cell state, valid only when stamp equals the finder's current generation: slot > 0 the
    // cell's open node, slot < 0 the negated slot of its closed node, 0 never opened.
    struct CellState {
        uint32_t stamp = 0;
        int32_t slot = 0;
    };

    // Everything one search call reads in its inner loop, gathered once per call.
    struct SearchContext;

    bool OwnsSharedStore() const;
    // The weight function of the parameters, prepared for one search call; empty when there is none.
    struct WeightCall;
    std::optional<WeightCall> PrepareWeights() const;
    SearchContext MakeContext(const std::optional<WeightCall>& weigh);
    // Offers grid cell (x, y) to the open list at cost h (before the cell's weight) from `father`.
    static void Offer(SearchContext& c, int x, int y, int64_t h, int father);
    // The expansion loop shared by Find and FindNext.
    uint32_t Expand(int iMaxStep, const std::optional<WeightCall>& weigh);

    int m_width = 0;
    int m_height = 0;
    engine::Vector3Int m_startPos;
    engine::Vector3Int m_endPos;
    ByteArray m_blockBuffer;
    std::vector<CellState> m_cells;
    uint32_t m_generation = 0;
    uint64_t m_searchSerial = 0;  // the shared store's serial at this finder's last search
    int m_rootLink = 0;           // goal node of the last successful search; 0 = none
    std::shared_ptr<AstartParam> m_param;
};

}  // namespace VIror
