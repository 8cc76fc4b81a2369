/*
 * Keeps one factory per asset type in a shared table and runs the matching one to turn stored
 * bytes into an asset object. Registration replaces a table slot, and CreateAsset reports an empty
 * slot as an error.
 */
#include "engine/assets/AssetFactory.h"

#include <array>

#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/TextAsset.h"
#include "engine/base/Error.h"

namespace engine {

namespace {
// The table is built on the first call, so a static initialiser in another source file can
// register a factory whatever the initialisation order; the two built-in entries are in place
// before that registration lands.
std::array<AssetFactory, AssetTypeCount>& Factories() {
    static std::array<AssetFactory, AssetTypeCount> table = [] {
        std::array<AssetFactory, AssetTypeCount> t;
        t[static_cast<int>(AssetType::Text)] = [](const std::string& path, std::string bytes, AssetLoadContext&) {
            return std::make_unique<TextAsset>(path, std::move(bytes));
        };
        t[static_cast<int>(AssetType::Manifest)] = [](const std::string& path, std::string bytes,
                                                      AssetLoadContext&) -> std::unique_ptr<Asset> {
            return AssetBundleManifest::Parse(path, bytes);
        };
        return t;
    }();
    return table;
}
}  // namespace

void RegisterAssetFactory(AssetType type, AssetFactory factory) {
    const int i = static_cast<int>(type);
    // Slot 0 belongs to Any, which is no concrete kind, so it stays empty.
    ENGINE_ASSERT(i > 0 && i < AssetTypeCount, "asset factories are registered per concrete type");
    Factories()[i] = std::move(factory);
}

bool HasAssetFactory(AssetType type) {
    const int i = static_cast<int>(type);
    return i > 0 && i < AssetTypeCount && Factories()[i] != nullptr;
}

namespace detail {
std::unique_ptr<Asset> CreateAsset(AssetType type, const std::string& assetPath, std::string bytes,
                                   AssetLoadContext& context) {
    if (!HasAssetFactory(type))
        throw Error(std::string("no factory is registered for asset type '") + AssetTypeName(type) + "'");
    std::unique_ptr<Asset> asset = Factories()[static_cast<int>(type)](assetPath, std::move(bytes), context);
    // A null result becomes an exception here, so callers get either an object or an error.
    if (!asset) throw Error(std::string("the ") + AssetTypeName(type) + " factory made nothing");
    return asset;
}
}  // namespace detail

}  // namespace engine
