#pragma once
// A home scene (MainScene on an isometric grid, cells 1 x 0.5) over a scene data file written by
// HomeSceneData, and buildings placed in it.
#include "VIror/Core/AssetManager/AssetManager.h"
#include "XGame/Scene_Home/Building/BuildingComp.h"
#include "XGame/Scene_Home/MainScene.h"
#include "XGame/Scene_Home/MainSceneBlock.h"
#include "XGame/Scene_Home/MapCell/MapCellComputer.h"
#include "XGame/Scene_Home/MapCell/MapCellKernels.h"
#include "common/HomeSceneData.h"
#include "common/MemoryProvider.h"
#include "common/SceneFixture.h"
#include "engine/compute/ComputeShader.h"
#include "engine/tilemap/Grid.h"

namespace testing_support {

class HomeSceneTest : public SceneTest {
public:
    std::string bytes;
    VIror::MainScene* home = nullptr;
    // Serves what every home scene loads as it wakes: the map cells' compute shader.
    std::shared_ptr<MemoryProvider> homeAssets;

    void SetUp() override {
        SceneTest::SetUp();
        VIror::AssetManager::DestoryInstance();
        homeAssets = std::make_shared<MemoryProvider>();
        homeAssets->Add(VIror::MapCellComputer::ShaderPath,
                        std::make_unique<engine::ComputeShader>(VIror::MapCellKernels::KernelSetName));
        VIror::AssetManager::Instance()->AddAssetProvider(homeAssets, true);
    }
    void TearDown() override {
        SceneTest::TearDown();
        VIror::AssetManager::DestoryInstance();
    }

    VIror::MainScene* MakeHome(const HomeSceneData& data) {
        bytes = data.Bytes();
        home = MakeScene<VIror::MainScene>("Home", true, &bytes);
        home->GetGrid()->SetCellSize({1, 0.5f, 1});
        home->GetGrid()->SetCellLayout(engine::GridLayout::Isometric);
        return home;
    }
    VIror::MainSceneBlock* Block() const { return home->GetMainSceneBlock(); }
    void Set(const VIror::ByteArray& layer, int x, int y, uint8_t v) {
        (*layer)[static_cast<size_t>(Block()->GetIndexFromPosition({x, y, 0}))] = v;
    }

    // A building with its source cell, size and turn set before it wakes.
    VIror::BuildingComp* Building(engine::Vector3Int cell, engine::Vector3Int size, VIror::BuildingPlaceType type,
                                  int entry = 0, int dir = 0) {
        auto* go = engine::GameObject::Create("Building", home ? home->GetDynamicRoot()->GetTransform() : nullptr);
        go->SetActive(false);
        auto* b = go->AddComponent<VIror::BuildingComp>();
        b->SetCellPos(cell);
        b->SetCellSize(size);
        b->SetDir(dir);
        b->SetPlaceType(type);
        b->SetEntrySide(entry);
        go->SetActive(true);
        return b;
    }
};

}  // namespace testing_support
