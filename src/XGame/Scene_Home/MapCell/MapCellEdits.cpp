/*
 * Defines the single journal that the header's inline functions write to.
 */
#include "XGame/Scene_Home/MapCell/MapCellEdits.h"

namespace VIror::MapCellEdits {

Journal journal;

}  // namespace VIror::MapCellEdits
