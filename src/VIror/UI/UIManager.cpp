/*
 * Connects the UI toolkit to the asset manager, the scenes and Lua. Awake installs the loader, the
 * destroy hooks and the scene subscription; packages added afterwards fetch their resources
 * through OnLoadResource, whose retained handles the destroy hooks release. Each scene activation
 * moves the stage camera from the previous scene camera's stack to the current one's. The manager
 * also keeps two lookup tables for images and translates between elements and their
 * slash-separated paths.
 */
#include "VIror/UI/UIManager.h"

#include "VIror/Core/AssetManager/AssetManager.h"
#include "VIror/Scene/SceneContext.h"
#include "VIror/Scene/TilemapScene.h"
#include "VIror/UI/XGLoader.h"
#include "engine/assets/TextAsset.h"
#include "engine/audio/AudioClip.h"
#include "engine/base/Error.h"
#include "engine/core/Debug.h"
#include "engine/lua/Register.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Stage.h"
#include "engine/ui/UIObjectFactory.h"

namespace VIror {

namespace {
// Together with the manager's pointer this identifies the subscription, so Add and Remove must
// pass the same key.
constexpr std::uintptr_t kSceneActiveKey = 1;

// Gives back the reference OnLoadResource took with Retain. An asset the manager has no handle for
// is skipped.
void ReleaseHandleOf(const engine::Object* asset) {
    if (!asset) return;
    if (AssetObject* handle = AssetManager::Instance()->GetAssetObject(asset)) handle->Release();
}
}  // namespace

void UIManager::Awake() {
    engine::ui::UIObjectFactory::SetLoaderExtension([] { return std::make_unique<XGLoader>(); });
    engine::ui::UIPackage::TextureDestroyMethod = &UIManager::OnDestroyTexture;
    engine::ui::UIPackage::AudioClipDestroyMethod = &UIManager::OnDestroyAudioClip;
    engine::ui::UIPackage::CustomDestroySkeletonMethod = &UIManager::OnDestroySkeleton;
    // The lambda captures this, so the subscription must not outlive the manager; OnDestroy
    // removes it.
    SceneContext::OnSceneActive.Add([this] { OnSceneActive(); }, this, kSceneActiveKey);
    // Built once and passed to the toolkit with each AddPackage call. It captures this as well,
    // and it is only set after Awake has run.
    _loadResourceCallback = [this](const std::string& name, const std::string& ext, engine::AssetType type,
                                   engine::ui::DestroyMethod& method) { return OnLoadResource(name, ext, type, method); };
    engine::ui::Stage* stage = engine::ui::Stage::Instance();
    if (engine::Camera* cam = stage->GetCamera()) cam->SetBackgroundColor({0, 0, 0, 1});
    // First used after a scene became active: the stage camera goes on that scene's camera now.
    if (SceneContext::CurrentTilemapSceneRaw.Get()) OnSceneActive();
}

void UIManager::OnDestroy() {
    engine::ui::UIPackage::TextureDestroyMethod = nullptr;
    engine::ui::UIPackage::AudioClipDestroyMethod = nullptr;
    engine::ui::UIPackage::CustomDestroySkeletonMethod = nullptr;
    // Without this, the next scene activation would call into a destroyed manager.
    SceneContext::OnSceneActive.Remove(this, kSceneActiveKey);
}

void UIManager::LateUpdate() {
    // InstanceIfCreated keeps a frame without any UI from creating the stage just to sort it.
    if (auto* stage = engine::ui::Stage::InstanceIfCreated()) stage->SortWorldSpacePanelsByYOrder(0);
}

engine::ui::UIPackage* UIManager::AddPackage(const std::string& name) {
    return engine::ui::UIPackage::AddPackage(name, _loadResourceCallback);
}

void UIManager::RemovePackage(const std::string& name) { engine::ui::UIPackage::RemovePackage(name); }

void UIManager::Clear() { engine::ui::UIPackage::RemoveAllPackages(); }

engine::ui::Element* UIManager::CreateObject(const std::string& pkgName, const std::string& resName) {
    auto made = engine::ui::UIPackage::CreateObject(pkgName, resName);
    // The stage takes ownership and the caller gets a plain pointer; a failed creation gives null
    // and leaves the stage untouched.
    return made ? engine::ui::Stage::Instance()->Adopt(std::move(made)) : nullptr;
}

void UIManager::AddImagePath(const std::string& name, const std::string& path) { _imageName2Path[name] = path; }

std::string UIManager::GetImagePath(const std::string& name) const {
    auto it = _imageName2Path.find(name);
    // An unregistered name comes back unchanged, so callers may pass a full path as well as a
    // short name.
    return it == _imageName2Path.end() ? name : it->second;
}

void UIManager::AddImageSetInfo(const std::string& path, std::shared_ptr<ImageSetInfo> info) {
    // A second call with the same path replaces the earlier info.
    _imagePath2Info[path] = std::move(info);
}

std::shared_ptr<UIManager::ImageSetInfo> UIManager::GetImageSetInfo(const std::string& path) const {
    auto it = _imagePath2Info.find(path);
    return it == _imagePath2Info.end() ? nullptr : it->second;
}

// Climbs from the element to the stage root, putting each parent's name in front: "icon" inside
// "list" inside "main" gives "main/list/icon". The root's own name is left out, so GetChildByPath
// can resolve the result from its default root. A null element, or the root itself, gives an empty
// string. Sibling names aren't made unique here.
std::string UIManager::GetPathByChild(const engine::ui::Element* obj) const {
    if (!obj) return {};
    const engine::ui::Stage* stage = engine::ui::Stage::InstanceIfCreated();
    const engine::ui::Container* root = stage ? stage->GetRoot() : nullptr;
    std::string path;
    for (const engine::ui::Element* e = obj; e && e != root; e = e->GetParent())
        path = path.empty() ? e->GetName() : e->GetName() + "/" + path;
    return path;
}

// Walks down one name per turn. For "main/list" the slash is at 4, so the first part is "main" and
// start becomes 5; the second search finds no slash, and "list" is returned whatever its type.
engine::ui::Element* UIManager::GetChildByPath(const std::string& path, engine::ui::Container* root) const {
    engine::ui::Container* current = root ? root : engine::ui::Stage::Instance()->GetRoot();
    size_t start = 0;
    while (true) {
        const size_t slash = path.find('/', start);
        const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        engine::ui::Element* child = current->GetChild(part);
        // A missing name anywhere on the path gives null, whereas a name that exists but can't
        // hold children throws below.
        if (!child) return nullptr;
        if (slash == std::string::npos) return child;
        current = child->AsContainer();
        if (!current)
            throw engine::Error("invalid cast: '" + part + "' in the path '" + path + "' is a " + child->GetTypeName() +
                                ", not a component");
        start = slash + 1;
    }
}

engine::Object* UIManager::OnLoadResource(const std::string& name, const std::string& extension, engine::AssetType type,
                                          engine::ui::DestroyMethod& method) {
    AssetManager* assets = AssetManager::Instance();
    const std::string path = name + extension;
    // Only logs: the load below is still attempted when the folder check fails.
    if (!assets->CheckAssetObjectFolder(path))
        engine::Debug::LogError("UIManager.OnLoadResource AssetLoadAsync is not loaded!!!   " + name + extension);
    // Set before the load, so the package gets the custom method even when the result is null.
    // This is what leads disposal to the hooks installed in Awake.
    method = engine::ui::DestroyMethod::Custom;
    AssetObject* handle = assets->LoadAsset(path, type);
    engine::Object* asset = handle ? handle->GetAsset() : nullptr;
    // The reference is held until the matching destroy hook releases it. Text assets are left out
    // because none of the three hooks covers them, so a reference taken here would never be given
    // back.
    if (asset && !dynamic_cast<engine::TextAsset*>(asset)) handle->Retain();
    return asset;
}

void UIManager::OnDestroyTexture(engine::Texture2D* texture) { ReleaseHandleOf(texture); }
void UIManager::OnDestroyAudioClip(engine::AudioClip* clip) { ReleaseHandleOf(clip); }
void UIManager::OnDestroySkeleton(engine::Object* skeleton) { ReleaseHandleOf(skeleton); }

// Runs on each scene activation, and from Awake when a scene is already current. The stage camera
// leaves the old stack before joining the new one, so it is not left stacked on both.
void UIManager::OnSceneActive() {
    engine::ui::Stage* stage = engine::ui::Stage::Instance();
    engine::Camera* stageCamera = stage->GetCamera();
    // A remembered camera that was destroyed reads as null here and is simply forgotten.
    if (engine::Camera* previous = _sceneCamera.Get(); previous && stageCamera) previous->RemoveFromStack(stageCamera);
    // Cleared before the lookup, so an activation that finds no main camera doesn't keep the old
    // one remembered.
    _sceneCamera.Reset();
    engine::Camera* scene = SceneContext::CheckMainCamera(true);
    if (!scene) return;  // stacked on nothing
    // Remembered so that the next activation can take the stage camera off this stack.
    _sceneCamera = scene;
    scene->SetBackgroundColor({0, 0, 0, 1});
    if (stageCamera) {
        // The type changes first, so the camera is already an overlay when it joins the stack.
        stageCamera->SetRenderType(engine::CameraRenderType::Overlay);
        scene->AddToStack(stageCamera);
    }
}

ENGINE_REGISTER(UIManager) {
    using M = UIManager;
    // Scripts reach packages, images and paths; the load and destroy callbacks are not registered.
    engine::lua::Class<M>("VIror.UIManager").Base<engine::Behaviour>()
        .StaticProperty("Instance", [] { return UIManager::Instance(); })
        .Method("AddPackage", &M::AddPackage)
        .Method("RemovePackage", &M::RemovePackage)
        .Method("Clear", &M::Clear)
        .Method("CreateObject", &M::CreateObject)
        .Method("AddImagePath", &M::AddImagePath)
        .Method("GetImagePath", &M::GetImagePath)
        .Method("AddImageSetInfo", &M::AddImageSetInfo)
        .Method("GetImageSetInfo", &M::GetImageSetInfo)
        .Method("GetPathByChild", &M::GetPathByChild)
        .Method("GetChildByPath", &M::GetChildByPath);
    engine::lua::Class<M::ImageSetInfo>("VIror.UIManager.ImageSetInfo")
        .Constructor<>()
        .Constructor<int, int>()
        .Field("sourceWidth", &M::ImageSetInfo::sourceWidth)
        .Field("sourceHeight", &M::ImageSetInfo::sourceHeight);
}

}  // namespace VIror
