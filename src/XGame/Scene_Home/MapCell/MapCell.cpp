/*
 * Exposes the map cell to Lua and puts checks where a nil would otherwise be dereferenced.
 * Property writes differ in effect: some store the value only, others also tell MapCellEdits.
 */
#include "XGame/Scene_Home/MapCell/MapCell.h"

#include "engine/base/Error.h"
#include "engine/lua/Register.h"

namespace VIror {

ENGINE_REGISTER(MapCell) {
    using C = MapCell;
    // X, Y, Factor and LockDegree are stored without a notice. Degree goes through SetDegree, so a
    // write to a locked cell leaves the warmth as it was.
    engine::lua::Class<C>("VIror.MapCell")
        .Constructor<int, int, float, float>()
        .Property("X", [](C& c) { return c.x; }, [](C& c, int v) { c.x = v; })
        .Property("Y", [](C& c) { return c.y; }, [](C& c, int v) { c.y = v; })
        .Property("Degree", [](C& c) { return c.degree; }, &C::SetDegree)
        .Property("Factor", [](C& c) { return c.factor; }, [](C& c, float v) { c.factor = v; })
        .Property("LockDegree", [](C& c) { return c.bLockDegree; }, [](C& c, bool v) { c.bLockDegree = v; })
        .Field("TilemapTag", &C::TilemapTag)
        .Property("MovableTileRes", [](C& c) { return c.MovableTileRes; },
                  [](C& c, std::shared_ptr<MainSceneMgr::TileRes> r) {
                      c.MovableTileRes = std::move(r);
                      // The notice follows the assignment, and nil is accepted here, unlike for
                      // Safety.
                      c.NoteEdit();
                  })
        .Property("Safety", [](C& c) { return c.Safety; },
                  [](C& c, std::shared_ptr<MCSafety> s) {
                      // GetMapCellSafety dereferences Safety without a test, so nil is refused
                      // before it can be stored.
                      if (!s) throw engine::Error("MapCell.Safety: a cell's safety record cannot be nil");
                      c.Safety = std::move(s);
                      c.NoteEdit();
                  })
        .Method("AttachTilemapTag", &C::AttachTilemapTag)
        .Method("DetachTilemapTag", &C::DetachTilemapTag)
        .Method("GetMapCellSafety", &C::GetMapCellSafety)
        .Method("heatConduction", [](C& c, C* nei, float weight) {
            // The neighbour comes as a pointer so that nil can be caught before it is turned into
            // a reference.
            if (!nei) throw engine::Error("MapCell.heatConduction: the neighbour is nil");
            c.heatConduction(*nei, weight);
        });
}

}  // namespace VIror
