/*
 * Translates path searches between scene cells and the grid cells of an AstartFinder, and exposes
 * them to Lua. FindPath installs this seeker's parameters, subtracts the origin, runs the search,
 * then reads the path into a scratch list and adds the origin back. The path must be read right
 * after the search, because finders share one node store and another search would take it over.
 */
#include "VIror/Core/AStart/ASeeker.h"

#include <climits>
#include <cstdlib>

#include "VIror/Core/AStart/AstartFinder.h"
#include "engine/lua/Register.h"

namespace VIror {

namespace {

// Scratch list shared by every seeker; empty between calls.
std::vector<engine::Vector3Int>& BufferPosList() {
    // Clearing the list keeps its capacity, so later searches can reuse the memory.
    static std::vector<engine::Vector3Int> list;
    return list;
}

bool FitsInt(int64_t v) { return v >= INT_MIN && v <= INT_MAX; }

}  // namespace

ASeeker::ASeeker(std::shared_ptr<AstartFinder> finder, engine::Vector3Int orginPos)
    : _param(std::make_shared<AstartParam>()), _finder(std::move(finder)), _orginPos(orginPos) {
    _param->DirNum = 4;
}

void ASeeker::SetWeight(bool checkWeight, AstartParam::WeightFunction func) {
    _param->CheckWeight = checkWeight;
    _param->WeightFunc = std::move(func);
}

bool ASeeker::FindPath(engine::Vector3Int from, engine::Vector3Int to, std::vector<engine::Vector3Int>& retPosList) {
    if (!_finder) return false;
    // Installed for each search, since another seeker sharing the finder may have left its own
    // parameters there.
    _finder->SetAstartParam(_param);
    // Widened to 64 bits because the difference of two ints can overflow an int.
    const int64_t fx = int64_t{from.x} - _orginPos.x, fy = int64_t{from.y} - _orginPos.y;
    const int64_t tx = int64_t{to.x} - _orginPos.x, ty = int64_t{to.y} - _orginPos.y;
    // The finder shifts odd grid rows, or even ones when HexYSwap is set. With origin y 1, scene
    // row 3 is grid row 2, the parities differ and the swap shifts it; with origin y 2 it is grid
    // row 1 and needs no swap. The absolute values are needed because -3 % 2 is -1.
    if (_param->DirNum == 6) {
        // Keeps the shifted hexagonal rows on the scene rows of odd y, whatever the origin's parity.
        _param->HexYSwap = std::llabs(int64_t{from.y} % 2) != std::llabs(fy % 2);
    }
    // A cell whose grid coordinates do not fit an int lies outside every grid.
    if (!FitsInt(fx) || !FitsInt(fy) || !FitsInt(tx) || !FitsInt(ty)) return false;

    const uint32_t result = _finder->Find(engine::Vector3Int(static_cast<int>(fx), static_cast<int>(fy), 0),
                                          engine::Vector3Int(static_cast<int>(tx), static_cast<int>(ty), 0), _maxStep);
    // A found path answers its number of cells, which is 1 when both cells are the same, so 0 is
    // free to mean failure.
    if (result == 0 || result == 0xFFFFFFFFu) return false;

    std::vector<engine::Vector3Int>& scratch = BufferPosList();
    scratch.clear();
    if (!_finder->GetPointList(scratch)) return false;
    // Reserving first means the appends below cannot run out of memory halfway and leave a partial
    // path.
    retPosList.reserve(retPosList.size() + scratch.size());
    // With origin (10, 20, 0), grid cell (3, 4) of weight 5 becomes (13, 24, 5).
    for (const engine::Vector3Int& cell : scratch) retPosList.push_back(cell + _orginPos);
    scratch.clear();
    return true;
}


ENGINE_REGISTER(ASeeker) {
    using S = ASeeker;
    engine::lua::Class<S>("VIror.ASeeker")
        .Constructor<std::shared_ptr<AstartFinder>, engine::Vector3Int>()
        .Property("Finder", &S::GetFinder, &S::SetFinder)
        .Property("SeachDirNum", &S::GetSeachDirNum, &S::SetSeachDirNum)
        .Property("CheckBlock", &S::GetCheckBlock, &S::SetCheckBlock)
        .Property("MaxStep", &S::GetMaxStep, &S::SetMaxStep)
        .Property("OriginalPos", &S::GetOriginalPos, &S::SetOriginalPos)
        .Property("WeightFunc", [](const S* s) { return s->GetWeightFunc(); },
                  [](S* s, AstartParam::WeightFunction f) { s->SetWeightFunc(std::move(f)); })
        .Method("SetWeight", &S::SetWeight)
        .Method("CheckWeight", &S::CheckWeight)
        // (from, to, list) fills the list; (from, to) answers found and a new list.
        .Method("FindPath", [](S& s, engine::Vector3Int from, engine::Vector3Int to,
                               const engine::lua::SharedList<engine::Vector3Int>& out) {
            if (!out) throw engine::Error("ASeeker.FindPath: the result list is nil");
            return s.FindPath(from, to, *out);
        })
        .Method("FindPath", [](S& s, engine::Vector3Int from, engine::Vector3Int to) {
            // The list is returned even when nothing is found, and is then empty rather than nil.
            auto out = std::make_shared<std::vector<engine::Vector3Int>>();
            const bool found = s.FindPath(from, to, *out);
            return std::make_tuple(found, out);
        });
}

}  // namespace VIror
