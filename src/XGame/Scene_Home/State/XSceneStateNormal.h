#pragma once
// The idle edit state: touches are posted by the state machine and nothing else happens; every
// move lets the camera pan.
#include "XGame/Scene_Home/State/XSceneStateBase.h"

namespace VIror {

class XSceneStateNormal : public XSceneStateBase {
public:
    void Enter() override {}
    void Leave() override {}
};

}  // namespace VIror
