#pragma once
// What every layer edit state keeps between Enter and Leave: a private copy of one live byte layer
// that releases write into, and the cells written since (an ordered set of block indices). A home
// scene without that layer gives an empty copy: writes then change nothing and the changed list
// stays empty. Main thread only.
#include <cstdint>
#include <vector>

#include "XGame/Scene_Home/MainSceneBlock.h"

namespace VIror::detail {

class EditCopy {
public:
    // Copies live (null: an empty copy) and forgets every written cell.
    void Reset(const ByteArray& live) {
        _copy = live ? SceneBlock::GetCopyData(live) : std::make_shared<std::vector<uint8_t>>();
        _order.clear();
        _member.assign(_copy->size(), 0);
    }
    void Drop() {
        _copy.reset();
        _order.clear();
        _member.clear();
    }
    bool Active() const { return _copy != nullptr; }
    const ByteArray& Copy() const { return _copy; }

    // Writes v at the cell of the copy and marks the cell written; nothing for a cell outside it.
    void Write(const MainSceneBlock& block, engine::Vector3Int cell, uint8_t v) {
        if (!block.IsValid(cell)) return;
        const int index = block.GetIndexFromPosition(cell);
        if (index < 0 || static_cast<size_t>(index) >= _copy->size()) return;
        (*_copy)[static_cast<size_t>(index)] = v;
        if (!_member[static_cast<size_t>(index)]) {
            _member[static_cast<size_t>(index)] = 1;
            _order.push_back(index);
        }
    }
    // [index, copy byte] for each written cell whose copy byte differs from live, in the order
    // the cells were first written.
    std::vector<int> Changed(const ByteArray& live) const {
        std::vector<int> out;
        for (int index : _order) {
            const uint8_t now = (*_copy)[static_cast<size_t>(index)];
            if (now != MainSceneBlock::ByteAt(live, index)) {
                out.push_back(index);
                out.push_back(now);
            }
        }
        return out;
    }

private:
    ByteArray _copy;
    std::vector<int> _order;
    std::vector<uint8_t> _member;
};

}  // namespace VIror::detail
