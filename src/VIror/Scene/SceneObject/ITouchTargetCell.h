#pragma once
#include "engine/core/Fwd.h"
#include "engine/math/Vector.h"

namespace VIror {

// An object that can be touched by cell. Registered with a TilemapScene by the scripts, which
// orders cell targets by position only (the sort index is offered for the scripts).
class ITouchTargetCell {
public:
    virtual ~ITouchTargetCell() = default;
    virtual bool GetTouchTargetCell(engine::Vector3Int cellpos, int mask) = 0;
    virtual int GetTouchTargetCellSortIndex() = 0;
    virtual engine::GameObject* gameObject() const = 0;
};

}  // namespace VIror
