/*
 * Lets built-in resources be loaded only if their name is on a list read once in OnInit.
 * ReadConfig fills both name sets from text resources, and the two load methods check the resource
 * set before they touch the engine's store.
 */
#include "VIror/Core/AssetManager/ResourcesMgr.h"

#include "engine/assets/AssetBundleRequest.h"
#include "engine/assets/Resources.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Debug.h"
#include "engine/lua/Register.h"

namespace VIror {

void ResourcesMgr::OnInit() {
    ReadConfig("ResourceFileList", _resourcesList);
    ReadConfig("RawFileList", _rawAssetsList);
}

void ResourcesMgr::ReadConfig(const std::string& fileName, std::unordered_set<std::string>& dataSet) {
    auto* list = engine::Resources::Load<engine::TextAsset>(fileName);
    // A missing list leaves its set empty; for "ResourceFileList" that means every load is
    // refused.
    if (!list) return;
    const std::string& text = list->GetBytes();
    size_t start = 0;
    // Example: "a\r\n\r\nb" has size 6. The first line gives "a", the second shrinks to nothing
    // and is skipped, and the last, with no newline, gives "b". Then start becomes 7 and the loop
    // ends.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        size_t stop = end;
        if (stop > start && text[stop - 1] == '\r') --stop;  // "\r\n" ends a line like "\n"
        if (stop > start) dataSet.insert(text.substr(start, stop - start));
        start = end + 1;
    }
}

engine::Asset* ResourcesMgr::LoadSync(const std::string& _assetName) {
    if (!IsResourceExist(_assetName)) {
        engine::Debug::LogError("EditorAssetLoadMgr No Find File " + _assetName);
        return nullptr;
    }
    return engine::Resources::Load(_assetName);
}

std::shared_ptr<engine::ResourceRequest> ResourcesMgr::LoadAsync(const std::string& _assetName) {
    if (!IsResourceExist(_assetName)) {
        engine::Debug::LogError("EditorAssetLoadMgr No Find File " + _assetName);
        // A refused name yields no request object, so callers must check for null before waiting
        // on it.
        return nullptr;
    }
    return engine::Resources::LoadAsync(_assetName);
}

void ResourcesMgr::Unload(engine::Object* asset) {
    // The cast gives null for a null pointer as well as for objects that are not assets, so both
    // are ignored.
    if (auto* resource = dynamic_cast<engine::Asset*>(asset)) engine::Resources::UnloadAsset(resource);
}


ENGINE_REGISTER(ResourcesMgr) {
    using R = ResourcesMgr;
    engine::lua::Class<R>("VIror.ResourcesMgr")
        .StaticProperty("Instance", [] { return R::Instance(); })
        .Static("DestoryInstance", [] { R::DestoryInstance(); })
        .Method("IsResourceExist", &R::IsResourceExist)
        .Method("IsRawResExist", &R::IsRawResExist)
        .Method("LoadSync", &R::LoadSync)
        .Method("LoadAsync", &R::LoadAsync)
        .Method("Unload", &R::Unload)
        .Method("AddRawRes", &R::AddRawRes);
}

}  // namespace VIror
