#pragma once
// The kernel set "Assets/Art/Shader/MapCellComputer.compute": CSMainH and CSMainV spread warmth
// along x and then along y, CSMainFog derives each record's fog mark and snow class. The rules are
// in docs/mapcells.md. CSMainStep does the three kernels' work in one pass over bands of StepRows
// whole rows, each band on its own; CSMainJoin, dispatched after it over the same bands, lists the
// bands' changes in record order. Both run as 1 x Side / StepRows groups. The set registers
// itself when the program starts.
namespace VIror::MapCellKernels {

constexpr const char* KernelSetName = "Assets/Art/Shader/MapCellComputer.compute";
// A record moved by more than this in a spreading pass keeps the steps running.
constexpr float ChangeEpsilon = 1e-4f;
// Rows in a band of CSMainStep and CSMainJoin.
constexpr int StepRows = 8;

}  // namespace VIror::MapCellKernels
