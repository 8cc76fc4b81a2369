#pragma once
// A home scene for the layer edits: a 20 x 20 block at (0, 0) with its layers, the road, wall,
// fog and snow tilemaps, and registered road, wall, fog and snow tiles (rule tiles served from
// memory). Cell (x, y) is block index x + 20 y.
#include <memory>

#include "HomeSceneFixture.h"
#include "VIror/Core/AssetManager/AssetManager.h"
#include "XGame/Scene_Home/MainSceneMgr.h"
#include "common/MemoryProvider.h"
#include "engine/tilemap/RuleTile.h"
#include "engine/tilemap/Tilemap.h"

namespace testing_support {

class HomeEditTest : public HomeSceneTest {
public:
    std::shared_ptr<MemoryProvider> provider;
    VIror::MainSceneMgr* reg = nullptr;
    engine::RuleTile* road1 = nullptr;
    engine::RuleTile* road0 = nullptr;

    void SetUp() override {
        HomeSceneTest::SetUp();
        VIror::AssetManager::DestoryInstance();
        VIror::MainSceneMgr::DestoryInstance();
        provider = std::make_shared<MemoryProvider>();
        VIror::AssetManager::Instance()->AddAssetProvider(provider, true);
        reg = VIror::MainSceneMgr::Instance();
        road1 = Rule("Assets/road1", 1);
        // With tag codes: a committed road or wall marks its map cell with its tag; road may not
        // go where a wall stands.
        const std::vector<int> exclu = {VIror::MainSceneMgr::WallTag};
        reg->AddTileCondfig(VIror::MainSceneMgr::RoadTag, 1, "Assets/road1", &exclu, {}, {});
        reg->AddTileCondfig(VIror::MainSceneMgr::WallTag, 1, "Assets/wall1", nullptr, {}, {});
        Rule("Assets/wall1", 1);
        Rule("Assets/fog1", 1);
        Rule("Assets/fog0", 0);
        reg->AddTileCondfig(VIror::MainSceneMgr::FogTag, 1, "Assets/fog1", nullptr, {}, {});
        reg->AddTileCondfig(VIror::MainSceneMgr::FogTag, 0, "Assets/fog0", nullptr, {}, {});
    }
    void TearDown() override {
        HomeSceneTest::TearDown();
        VIror::MainSceneMgr::DestoryInstance();
        VIror::AssetManager::DestoryInstance();
    }
    engine::RuleTile* Rule(const std::string& path, int userData) {
        auto tile = std::make_unique<engine::RuleTile>(path);
        tile->m_UserData = userData;
        return static_cast<engine::RuleTile*>(provider->Add(path, std::move(tile)));
    }
    VIror::MainScene* MakeEditHome(bool layers = true) {
        auto data = HomeSceneData::Empty(0, 0, 20, 20);
        data.layers = layers;
        MakeHome(data);
        for (int tag : {VIror::MainSceneMgr::RoadTag, VIror::MainSceneMgr::WallTag, VIror::MainSceneMgr::FogTag,
                        VIror::MainSceneMgr::SnowTag})
            home->NewTilemap(tag, 0, 0);
        return home;
    }
    engine::Tilemap* Map(int tag) const { return home->GetTilemap(tag); }
    int Index(int x, int y) const { return x + 20 * y; }
};

}  // namespace testing_support
