#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/assets/AssetType.h"

namespace engine {

class Asset;

// What a factory may ask of the place its bytes came from (a bundle or the resources store).
class AssetLoadContext {
public:
    virtual ~AssetLoadContext() = default;
    // Another asset of the same bundle (or of the resources store), loaded or taken from its cache;
    // null when absent, of another type, or when the load would recurse into an asset still loading.
    virtual Asset* Load(const std::string& assetPath, AssetType type) = 0;
    // The bundle name, or "Resources" for the resources store; for error messages.
    virtual const std::string& GetSourceName() const = 0;
};

// Makes the asset object of one stored asset. Runs on the main thread. Throws engine::Error for
// bytes it cannot use; the load then answers null after one error log naming bundle and asset.
using AssetFactory =
    std::function<std::unique_ptr<Asset>(const std::string& assetPath, std::string bytes, AssetLoadContext& context)>;

// Registers (or replaces) the factory of one asset kind. Text and Manifest come registered.
// Safe to call from static initialisers.
void RegisterAssetFactory(AssetType type, AssetFactory factory);
bool HasAssetFactory(AssetType type);

namespace detail {
// Runs the factory of type; throws engine::Error when none is registered or the factory fails.
std::unique_ptr<Asset> CreateAsset(AssetType type, const std::string& assetPath, std::string bytes,
                                   AssetLoadContext& context);
}  // namespace detail

}  // namespace engine
