/*
 * Routes the cost of each cell to a replaceable function. The constructors install a callback to
 * CheckWeight on the seeker, and CheckWeight calls whatever _userFunc holds at that moment, so
 * SetUserWeightFunc works at any time without touching the seeker. The inherited IsBlock reaches
 * the same override.
 */
#include "VIror/Scene/AStart/seeker/UserWeightASeekerWarpper.h"

#include "VIror/Core/AStart/ASeeker.h"
#include "VIror/Core/AStart/AstartFinder.h"
#include "VIror/Scene/AStart/SceneBlock.h"
#include "VIror/Scene/TilemapScene.h"
#include "engine/lua/Register.h"

namespace VIror {

UserWeightASeekerWarpper::UserWeightASeekerWarpper(TilemapScene* scene) : ASeekerWarpper(scene) { EnableWeight(); }

UserWeightASeekerWarpper::UserWeightASeekerWarpper(std::shared_ptr<SceneBlock> sceneBlock,
                                                   std::shared_ptr<AstartFinder> finder)
    : ASeekerWarpper(std::move(sceneBlock), std::move(finder)) {
    EnableWeight();
}

void UserWeightASeekerWarpper::EnableWeight() {
    if (_seeker) _seeker->SetWeight(true, [this](const ByteArray& data, int index) { return CheckWeight(data, index); });
}

int UserWeightASeekerWarpper::CheckWeight(const ByteArray& blockData, int index) {
    // The function is tested first because calling an empty std::function throws. The bounds check
    // must precede the byte access below.
    if (!_userFunc || !blockData || index < 0 || static_cast<size_t>(index) >= blockData->size()) return -1;
    return _userFunc(index, (*blockData)[static_cast<size_t>(index)]);
}


ENGINE_REGISTER(UserWeightASeekerWarpper) {
    using W = UserWeightASeekerWarpper;
    // Naming the base class gives scripts the inherited members, such as Seeker and IsBlock, on
    // this type too.
    engine::lua::Class<W>("VIror.UserWeightASeekerWarpper")
        .Base<ASeekerWarpper>()
        .Constructor<TilemapScene*>()
        .Constructor<std::shared_ptr<SceneBlock>, std::shared_ptr<AstartFinder>>()
        .Method("SetUserWeightFunc", &W::SetUserWeightFunc);
}

}  // namespace VIror
