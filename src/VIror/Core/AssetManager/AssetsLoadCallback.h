#pragma once
#include <any>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "VIror/Base/Delegate.h"
#include "engine/assets/Fwd.h"

namespace VIror {

class AssetObject;

// Completion of AssetManager.LoadSceneAsync: the scene's name and the engine's scene-load
// operation, null when no provider serves the scene or the engine could not start the load.
using AssetsSceneLoadCallback = std::function<void(const std::string& name, std::shared_ptr<engine::AsyncOperation> oper)>;

// Completion of AssetManager.LoadAssetAsync and LoadAssetBundleAsync: the asset key, the handle
// (null on failure, always null for a bundle preload) and the caller's param, passed back unchanged.
//
// A callback has an identity besides the code it runs; de-duplication and cancellation compare it
// (the forms of Delegate: free function, target and method, explicit key, or a fresh identity).
class AssetsLoadCallback : public Delegate<void(const std::string& _assetName, AssetObject* assetObject, const std::any& param)> {
public:
    using Delegate::Delegate;
};

}  // namespace VIror
