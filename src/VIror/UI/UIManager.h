#pragma once
// The glue between the UI toolkit and the system: feeds the toolkit's packages from the asset
// system (one retained claim per non-text resource, given back by the release hooks when the
// toolkit frees it), stacks the stage camera on the current scene camera, re-sorts the world-space
// panels by Y after every frame's updates, and keeps image aliases and image-set records for the
// scripts. Lives on the persistent object "UIManager". Main thread only.
#include <map>
#include <memory>
#include <string>

#include "VIror/Base/SingletonMonoBehavior.h"
#include "engine/render/Camera.h"
#include "engine/ui/Container.h"
#include "engine/ui/UIPackage.h"

namespace VIror {

class UIManager : public SingletonMonoBehavior<UIManager> {
public:
    class ImageSetInfo {
    public:
        ImageSetInfo() = default;
        ImageSetInfo(int width, int height) : sourceWidth(width), sourceHeight(height) {}
        int sourceWidth = 0;
        int sourceHeight = 0;
    };

    const char* GetTypeName() const override { return "UIManager"; }

    engine::ui::UIPackage* AddPackage(const std::string& name);
    void RemovePackage(const std::string& name);
    void Clear();
    // The object is kept by the stage until a container takes it (UIComponent.Connect, AddChild).
    engine::ui::Element* CreateObject(const std::string& pkgName, const std::string& resName);

    void AddImagePath(const std::string& name, const std::string& path);
    std::string GetImagePath(const std::string& name) const;
    void AddImageSetInfo(const std::string& path, std::shared_ptr<ImageSetInfo> info);
    std::shared_ptr<ImageSetInfo> GetImageSetInfo(const std::string& path) const;

    std::string GetPathByChild(const engine::ui::Element* obj) const;
    // Throws engine::Error (an invalid cast) when a part before the last names a non-component.
    engine::ui::Element* GetChildByPath(const std::string& path, engine::ui::Container* root) const;

    // The resource loader handed to every package (made once).
    const engine::ui::UIPackage::LoadResource& LoadResourceCallback() const { return _loadResourceCallback; }
    engine::Object* OnLoadResource(const std::string& name, const std::string& extension, engine::AssetType type,
                                   engine::ui::DestroyMethod& method);
    static void OnDestroyTexture(engine::Texture2D* texture);
    static void OnDestroyAudioClip(engine::AudioClip* clip);
    static void OnDestroySkeleton(engine::Object* skeleton);
    void OnSceneActive();
    engine::Camera* GetSceneCamera() const { return _sceneCamera.Get(); }

    void Awake() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    std::map<std::string, std::shared_ptr<ImageSetInfo>> _imagePath2Info;
    std::map<std::string, std::string> _imageName2Path;
    engine::Ref<engine::Camera> _sceneCamera;
    engine::ui::UIPackage::LoadResource _loadResourceCallback;
};

}  // namespace VIror
