// The script forms of the two touch interfaces. Only host components implement them (scripts cannot
// make one), and every value a script holds is the component's own weak handle seen through its
// interface base, so a destroyed target raises instead of being reached. Nothing hands an interface
// pointer to the scripts by itself.
#include "VIror/Scene/SceneObject/ITouchTarget.h"

#include "VIror/Scene/SceneObject/ITouchTargetCell.h"
#include "engine/core/GameObject.h"
#include "engine/lua/Register.h"

namespace VIror {

ENGINE_REGISTER(ITouchTarget) {
    engine::lua::Class<ITouchTarget>("VIror.ITouchTarget")
        .Method("GetTouchTarget", &ITouchTarget::GetTouchTarget)
        .Method("GetTouchTargetSortIndex", &ITouchTarget::GetTouchTargetSortIndex)
        .Property("gameObject", [](const ITouchTarget& t) { return t.gameObject(); });
    engine::lua::Class<ITouchTargetCell>("VIror.ITouchTargetCell")
        .Method("GetTouchTargetCell", &ITouchTargetCell::GetTouchTargetCell)
        .Method("GetTouchTargetCellSortIndex", &ITouchTargetCell::GetTouchTargetCellSortIndex)
        .Property("gameObject", [](const ITouchTargetCell& t) { return t.gameObject(); });
}

}  // namespace VIror
