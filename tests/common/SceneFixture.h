#pragma once
// A tilemap scene on a headless screen, driven by scripted touches: the fixture of the scene
// framework's tests. Every scene made here has a grid child "Grid", a camera child "Camera"
// (tagged main, orthographic, carrying the SceneCamera) and the TilemapScene on its root.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "VIror/Core/Event/EventContext.h"
#include "VIror/Core/GameContext.h"
#include "VIror/Scene/SceneCamera.h"
#include "VIror/Scene/SceneContext.h"
#include "VIror/Scene/SceneInputEvent.h"
#include "VIror/Scene/TilemapScene.h"
#include "common/EngineFixture.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/tilemap/Grid.h"

namespace testing_support {

class SceneTest : public EngineTest {
protected:
    std::shared_ptr<engine::ScriptedInput> input = std::make_shared<engine::ScriptedInput>();
    bool pointerOverUI = false;

    void SetUp() override {
        EngineTest::SetUp();
        engine::Screen::ResetForTests();
        engine::Screen::SetResolution(800, 600);
        engine::Input::ResetForTests();
        engine::Input::SetTouchSupported(true);
        engine::Input::SetMousePresent(false);
        engine::Input::SetSource(input);
        engine::Input::SetPointerOverUIQuery([this] { return pointerOverUI; });
        engine::Engine::SetInputPhase([] { engine::Input::Update(); });
        VIror::SceneContext::ResetForTests();
        VIror::GameContext::GameMode = true;
        VIror::GameContext::DefaultCamera.Reset();
    }
    void TearDown() override {
        EngineTest::TearDown();
        VIror::SceneContext::ResetForTests();
        VIror::GameContext::GameMode = false;
        engine::Input::ResetForTests();
        engine::Screen::ResetForTests();
    }

    // The scene's root is built inactive, its fields set, then activated (as a scene load does).
    // With withCamera false the scene has none. sceneData, when given, becomes its data asset.
    template <class Scene = VIror::TilemapScene>
    Scene* MakeScene(const std::string& name, bool withCamera = true, const std::string* sceneData = nullptr) {
        auto* root = engine::GameObject::Create(name);
        root->SetActive(false);
        auto* grid = engine::GameObject::Create("Grid", root->GetTransform())->AddComponent<engine::Grid>();
        auto* scene = root->AddComponent<Scene>();
        scene->SetGridField(grid);
        if (withCamera) AddCamera(root, scene);
        if (sceneData) {
            m_assets.push_back(std::make_unique<engine::TextAsset>("Assets/Scenes/" + name + ".bytes", *sceneData));
            scene->SetSceneData(m_assets.back().get());
        }
        root->SetActive(true);
        return scene;
    }

    // A child "Camera" of root (tagged main, orthographic, 10 units in front of the grid) whose
    // SceneCamera becomes the scene's.
    static void AddCamera(engine::GameObject* root, VIror::TilemapScene* scene) {
        auto* camGo = engine::GameObject::Create("Camera", root->GetTransform());
        camGo->SetTag("MainCamera");
        camGo->GetTransform()->SetLocalPosition({0, 0, -10});
        auto* cam = camGo->AddComponent<engine::Camera>();
        auto* sceneCamera = camGo->AddComponent<VIror::SceneCamera>();
        sceneCamera->SetCamera(cam);
        scene->SetSceneCameraField(sceneCamera);
    }

    // Records the scene events posted on the bus: key and the payload's hasMoved.
    struct Posted {
        std::string key;
        bool hasMoved;
    };
    std::vector<Posted> posted;
    void RecordSceneEvents(const std::vector<const char*>& keys) {
        for (const char* key : keys)
            VIror::SceneContext::EventManager.AddEventListener(key, VIror::EventCallback1([this](VIror::EventContext* c) {
                auto* e = std::any_cast<VIror::SceneInputEvent*>(c->data);
                posted.push_back({c->type, e && e->hasMoved});
            }));
    }
    std::vector<std::string> PostedKeys() const {
        std::vector<std::string> out;
        for (auto& p : posted) out.push_back(p.key);
        return out;
    }

private:
    std::vector<std::unique_ptr<engine::TextAsset>> m_assets;
};

}  // namespace testing_support
