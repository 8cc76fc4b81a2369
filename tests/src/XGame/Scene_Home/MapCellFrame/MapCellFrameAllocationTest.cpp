// This executable counts every operator new (common/AllocationCounter.h): it runs apart from the
// map-cell tests, which also run under the thread sanitizer (whose allocator it would replace).
#include <gtest/gtest.h>

#include "../HomeSceneFixture.h"
#include "XGame/Scene_Home/MapCell/MapCellMgr.h"
#include "common/AllocationCounter.h"

namespace {

using VIror::MapCellMgr;

class MapCellFrame : public testing_support::HomeSceneTest {};

TEST_F(MapCellFrame, SteadyFramesWithWarmthMovingAllocateNothing) {
    MakeHome(testing_support::HomeSceneData::Empty(0, 0, 320, 320));
    MapCellMgr& m = *home->mcMgr;
    for (int i = 0; i < 20; ++i) m.SetHeatPointState(i * 15, (i * 37) % 320, true, 40);
    for (int i = 0; i < 3; ++i) m.Update();  // the first steps: the lists reach their size
    const long before = testing_support::AllocationsOnThisThread();
    for (int i = 0; i < 10; ++i) m.Update();
    EXPECT_EQ(testing_support::AllocationsOnThisThread() - before, 0);
    EXPECT_TRUE(m.GetComputer()->IsDataChange());
}

}  // namespace
