// Layer contents from outside (JSON text the scripts receive): parsed, then applied as a
// changed-cell list to the road layer and as a map-cell change list to the fog tilemap of one
// small home scene, kept across inputs.
#include "Fuzz.h"
#include "VIror/Scene/SceneContext.h"
#include "XGame/Scene_Home/MainScene.h"
#include "XGame/Scene_Home/MainSceneMgr.h"
#include "XGame/Scene_Home/XSceneParser.h"
#include "common/HomeSceneData.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/GameObject.h"
#include "engine/tilemap/Grid.h"

namespace {

VIror::MainScene* Home() {
    static engine::TextAsset data("Assets/Scenes/Fuzz.bytes", testing_support::HomeSceneData::Empty(-3, 2, 9, 7).Bytes());
    static VIror::MainScene* scene = [] {
        auto* root = engine::GameObject::Create("Home");
        root->SetActive(false);
        auto* grid = engine::GameObject::Create("Grid", root->GetTransform())->AddComponent<engine::Grid>();
        auto* s = root->AddComponent<VIror::MainScene>();
        s->SetGridField(grid);
        s->SetSceneData(&data);
        root->SetActive(true);
        for (int tag : {VIror::MainSceneMgr::RoadTag, VIror::MainSceneMgr::FogTag}) s->NewTilemap(tag, 0, 0);
        return s;
    }();
    return scene;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietEngine();
    VIror::MainScene* home = Home();
    const std::string text = fuzz::Text(data, size);
    std::optional<std::vector<int>> list = VIror::XSceneParser::ParseJson(text);
    if (!list) return 0;
    VIror::XSceneParser::ChangeSceneRoad(home, *list);
    VIror::XSceneParser::ChangeSceneFog(home, *list);
    VIror::XSceneParser::SetTradeShadowLightUp(home, "Ground/Road", text);
    return 0;
}
