/*
 * Builds a fresh streaming scene for each test, with helpers to drive and inspect it. SetUp
 * registers the templates and places the camera. A test then puts decorations into info, calls
 * MakeManager, and moves the view with LookAt between frames. The results can be read from three
 * sides: child objects, asset handles and load requests. Fill info before MakeManager, because
 * activating the object there runs the manager's creation step on it.
 */
#pragma once
// A streamed scene for the chunk tests: a 100 x 100 rectangle from (0, 0) cut into 10 x 10 chunks
// of 10 units, a square 100 x 100 screen and an orthographic camera of size 5 (so the camera sees
// 10 x 10 units), and two templates served from memory.
#include <functional>
#include <memory>
#include <string>

#include "VIror/Core/AssetManager/AssetManager.h"
#include "XGame/Chunk/ChunkLoadMgr.h"
#include "common/EngineFixture.h"
#include "common/MemoryProvider.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/scene/DocumentAsset.h"
#include "engine/scene/SceneDocument.h"

namespace chunk_test {

constexpr const char* kTree = "Assets/Deco/Tree.prefab";
constexpr const char* kRock = "Assets/Deco/Rock.prefab";

// The name is pasted into the JSON unescaped, so it must hold no quote or backslash.
inline std::unique_ptr<engine::Template> MakeTemplate(const std::string& path, const std::string& name) {
    return std::make_unique<engine::Template>(
        path, engine::SceneDocument::Parse(
                  R"({"objects": [{"name": ")" + name + R"(", "components": [{"type": "VIror.SceneObjectComp"}]}]})", path));
}

// asset indexes info->assetPaths: with the list from SetUp, 0 is the tree and 1 the rock. A data
// of -1 means no packed component data. Neither index is checked here, so tests can pass bad ones.
inline VIror::PrefabInfo Deco(float x, float y, int asset = 0, int data = -1, bool visible = true) {
    VIror::PrefabInfo p;
    p.assetIndex = asset;
    p.dataIndex = data;
    p.position = {x, y, 0};
    p.visible = visible;
    return p;
}

class ChunkTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        VIror::AssetManager::DestoryInstance();
        engine::Screen::SetResolution(100, 100);
        provider = std::make_shared<testing_support::MemoryProvider>();
        provider->Add(kTree, MakeTemplate(kTree, "Tree"));
        provider->Add(kRock, MakeTemplate(kRock, "Rock"));
        VIror::AssetManager::Instance()->AddAssetProvider(provider, true);
        info = std::make_shared<VIror::ScenePrefabInfo>();
        info->assetPaths->assign({kTree, kRock});
        engine::GameObject* camObject = engine::GameObject::Create("camera");
        camera = camObject->AddComponent<engine::Camera>();
        camera->SetOrthographicSize(5);
        // Orthographic size is half the view height, so on the square screen this shows 50 to 60
        // on both axes.
        LookAt(55, 55);
    }
    void TearDown() override {
        // The settings below are static and would carry over into the next test. A test's clock
        // may also refer to one of its local variables, so it is removed before the engine is torn
        // down.
        VIror::ChunkLoadMgr::SetRealtimeClock(nullptr);
        VIror::ChunkLoadMgr::PrefabDestoryTime = 30.0f;
        engine::Time::SetTimeScale(1);
        EngineTest::TearDown();
        VIror::AssetManager::DestoryInstance();
        engine::Screen::ResetForTests();
    }
    // The manager, made inactive, configured, then activated (its creation step runs then).
    VIror::ChunkLoadMgr* MakeManager(engine::Vector2Int count = {10, 10}, engine::Vector2 size = {100, 100},
                                     bool collider = true) {
        engine::GameObject* go = engine::GameObject::Create("chunks");
        go->SetActive(false);
        // Half the size puts the rectangle's lower left corner at the origin: {90, 30} is centred
        // on (45, 15) and covers 0 to 90 by 0 to 30.
        go->GetTransform()->SetPosition({size.x / 2, size.y / 2, 0});
        if (collider) go->AddComponent<engine::BoxCollider2D>()->SetSize(size);
        auto* mgr = go->AddComponent<VIror::ChunkLoadMgr>();
        mgr->_chunkCount = count;
        mgr->SetOrthCamera(camera);
        mgr->SetScenePrefabInfo(info);
        go->SetActive(true);
        return mgr;
    }
    void LookAt(float x, float y) { camera->GetTransform()->SetPosition({x, y, -10}); }
    // Active instances under the manager.
    static int ActiveCount(VIror::ChunkLoadMgr* mgr) {
        int n = 0;
        for (engine::Transform* t : mgr->GetTransform()->GetChildren()) n += t->GetGameObject()->IsActiveSelf() ? 1 : 0;
        return n;
    }
    // 0 means either that there is no handle or that nobody claims it.
    int HandleCount(const char* path) {
        VIror::AssetObject* h = VIror::AssetManager::Instance()->GetAssetObject(path);
        return h ? h->GetRefCount() : 0;
    }
    // Counts since SetUp, not since the last frame, so an unchanged number shows that no new load
    // was asked for.
    int Requests(const std::string& path) const {
        int n = 0;
        for (const std::string& p : provider->asyncLoads) n += p == path ? 1 : 0;
        return n;
    }

    std::shared_ptr<testing_support::MemoryProvider> provider;
    std::shared_ptr<VIror::ScenePrefabInfo> info;
    engine::Camera* camera = nullptr;
};

}  // namespace chunk_test
