#pragma once
// The map-cell kernels written the way a GPU runs them: one call per thread index (x, y) of the
// 320 x 320 grid, reading and writing the buffers by record index. The production kernels must
// equal these bit for bit; the benchmark measures against them. Built with -ffp-contract=off.
#include <vector>

#include "XGame/Scene_Home/MapCell/MCVect.h"

namespace testing_support::mapcell_reference {

struct Buffers {
    std::vector<VIror::MCVect> vectDst;
    std::vector<VIror::MCVect> vectCache;
    float weightList[3] = {0.9192242f, 0.04038789f, -1.0f};
    float snowEnum[9] = {};
    int wLen = 2;
    int sLen = 8;
    float fogLine = 15.0f;
};

void CSMainH(Buffers& b, int x, int y);
void CSMainV(Buffers& b, int x, int y);
void CSMainFog(Buffers& b, int x, int y);
// Sets the flag to -1, then runs CSMainH, CSMainV and CSMainFog over every thread, one kernel
// after the other, single-threaded.
void Step(Buffers& b);

}  // namespace testing_support::mapcell_reference
