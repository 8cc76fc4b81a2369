#pragma once
// A world map scene (TradeScene on an isometric grid, cells 1 x 0.5) over scene data and trade
// data written by WorldSceneData and TradeData.
#include <memory>
#include <string>
#include <vector>

#include "XGame/Scene_World/TradeScene.h"
#include "common/SceneFixture.h"
#include "common/WorldSceneData.h"
#include "engine/assets/TextAsset.h"
#include "engine/tilemap/Grid.h"

namespace testing_support {

class WorldSceneTest : public SceneTest {
public:
    VIror::TradeScene* world = nullptr;

    // The scene is built inactive, its data assets set (a null text leaves that asset out), then
    // activated as a scene load does.
    VIror::TradeScene* MakeWorld(const std::string* sceneData, const std::string* tradeData,
                                 const std::string& name = "World") {
        auto* root = engine::GameObject::Create(name);
        root->SetActive(false);
        auto* grid = engine::GameObject::Create("Grid", root->GetTransform())->AddComponent<engine::Grid>();
        grid->SetCellSize({1, 0.5f, 1});
        grid->SetCellLayout(engine::GridLayout::Isometric);
        world = root->AddComponent<VIror::TradeScene>();
        world->SetGridField(grid);
        AddCamera(root, world);
        if (sceneData) world->SetSceneData(Asset("Assets/Scenes/" + name + "Data.bytes", *sceneData));
        if (tradeData) world->SetTradeData(Asset("Assets/Scenes/" + name + "Trade.bytes", *tradeData));
        root->SetActive(true);
        return world;
    }
    VIror::TradeScene* MakeWorld(const WorldSceneData& scene, const TradeData& trade, const std::string& name = "World") {
        m_texts.push_back(scene.Bytes());
        m_texts.push_back(trade.Bytes());
        return MakeWorld(&m_texts[m_texts.size() - 2], &m_texts.back(), name);
    }

private:
    engine::TextAsset* Asset(const std::string& path, const std::string& bytes) {
        m_assets.push_back(std::make_unique<engine::TextAsset>(path, bytes));
        return m_assets.back().get();
    }
    std::vector<std::unique_ptr<engine::TextAsset>> m_assets;
    std::vector<std::string> m_texts;
};

}  // namespace testing_support
