#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace VIror {

// A byte layer of a scene grid, one byte per cell in block-index order. Layers are shared by
// reference: the scene's block, its path finder and the edit code hold the same array, so a byte
// written by one holder is seen by all of them. Null means "no layer".
using ByteArray = std::shared_ptr<std::vector<uint8_t>>;

// Parameters of a grid search, shared between a caller (normally an ASeeker) and the finder it
// attaches them to. Plain data; read by the finder at every search.
class AstartParam {
public:
    // The weight of the cell with block index `index` of `layer` (the finder's layer). Negative
    // blocks the cell while CheckBlock is true; otherwise the absolute value is added to the cost
    // of entering the cell. Called on the main thread from inside a search: it must not start
    // another search.
    using WeightFunction = std::function<int(const ByteArray& layer, int index)>;

    // 4, 8, or 6 (hexagonal); any other value expands nothing.
    int DirNum = 8;
    // A negative weight blocks its cell.
    bool CheckBlock = true;
    // Kept for the callers; the search never reads it.
    bool CheckWeight = false;
    // None: every weight is 0.
    WeightFunction WeightFunc;
    // 6 directions only: false shifts the odd rows, true the even rows.
    bool HexYSwap = false;
};

}  // namespace VIror
