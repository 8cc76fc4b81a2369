/*
 * Brings the game up and down. Awake sets the global state and registers the asset sources, Update
 * waits until every provider is ready, and StartGame then launches the Lua engine, in the browser
 * only after a set of bundles has been requested and answered. Quit, hooked up at launch, shuts
 * the Lua engine down.
 */
#include "XGame/Main.h"

#include <memory>

#include "VIror/Base/Log/XDebug.h"
#include "VIror/Core/AssetManager/AssetManager.h"
#include "VIror/Core/AssetManager/AssetPath.h"
#include "VIror/Core/GameContext.h"
#include "VIror/Lua/LuaEngine.h"
#include "XGame/GameAssetBundleProvider.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/lua/Register.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"

namespace VIror {

void Main::Awake() {
    GameContext::GameMode = true;
    GameContext::DefaultCamera = engine::Camera::GetMain();
    XDebug::Init(true);
    // The object has to outlive scene changes, since Update and the preload callback both need it
    // to reach the launch.
    engine::GameObject::DontDestroyOnLoad(GetGameObject());
    InitAssetsLoadMgr();
}

void Main::InitAssetsLoadMgr() {
    AssetManager* manager = AssetManager::Instance();
    if (AssetPath::RawPathEnable()) manager->AddSearchPath(AssetPath::RawPath());
    manager->AddSearchPath(AssetPath::UpdatePath());  // added last: searched first
    manager->AddAssetProvider(std::make_shared<GameAssetBundleProvider>(), true);
    // Comes last, once the search paths and the provider are registered.
    manager->Initialize(true);
}

void Main::Update() {
    if (bInitAsseted || !AssetManager::Instance()->IsAllProviderReady()) return;
    // Set before the launch, so later frames do not start it again while the preload is still
    // running.
    bInitAsseted = true;
    StartGame();
}

void Main::StartGame() {
    if (engine::Application::GetPlatform() != engine::RuntimePlatform::WebGLPlayer) {
        _StartGame();
        return;
    }
    // Set before the first request, because a completion that finds zero here is ignored. With
    // seven, the seventh answer brings it to zero and starts the game.
    preloadLeft = PreloadCount;
    engine::Ref<Main> self(this);
    // One callback for all seven, so each completion, failed or not, counts once.
    AssetsLoadCallback done([self](const std::string&, AssetObject*, const std::any&) {
        Main* main = self.Get();
        if (!main || main->preloadLeft <= 0) return;
        if (--main->preloadLeft == 0) main->_StartGame();
    });
    for (const char* bundle : PreloadBundles) AssetManager::Instance()->LoadAssetBundleAsync(bundle, done, {});
}

void Main::_StartGame() {
    LuaEngine::Instance()->StartGame();
    engine::Application::AddQuitting(&Main::Quit);
    engine::Application::AddWantsToQuit(&Main::WantsToQuit);
}

void Main::Quit() {
    engine::Debug::Log("Quitting the Player");
    // Asks only for an existing instance, so quitting before the launch does not create a Lua
    // engine just to end it.
    if (LuaEngine* engine = LuaEngine::InstanceIfCreated()) engine->ExitGame();
    try {
        Singleton<LuaEngine>::DestoryInstance();
    } catch (const std::exception&) {
        // Quitting goes on whatever the disposal says.
    }
}

bool Main::WantsToQuit() { return true; }

void Main::OnDestroy() { GameContext::GameMode = false; }

// The entry component has no members for scripts; they can find it (GetComponent) by its class.
ENGINE_REGISTER(Main) { engine::lua::Class<Main>("VIror.Main").Base<engine::Behaviour>(); }

}  // namespace VIror
