#pragma once
// The skeleton data asset: skeleton data of our JSON format (docs/formats.md "Skeleton data") with
// its scale, and its atlases, each a texture with the material the skeleton draws it with. Stored
// in bundles as asset type SkeletonData and loaded through the asset factories; the asset owns its
// materials. Main thread.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/skeleton/SkeletonData.h"

namespace engine {

class AssetLoadContext;
class Material;
class Texture2D;

struct SkeletonAtlas {
    std::string name;
    std::string texturePath;
    Ref<Texture2D> texture;
    std::unique_ptr<Material> material;
};

class SkeletonDataAsset : public Asset {
public:
    static constexpr AssetType StaticType = AssetType::SkeletonData;
    explicit SkeletonDataAsset(std::string assetPath);
    ~SkeletonDataAsset() override;
    const char* GetTypeName() const override { return "SkeletonDataAsset"; }

    // Parses the JSON bytes. Textures are loaded through context (null: none; each atlas then needs
    // its "size"). Throws engine::Error "skeleton data '<path>': ..." for anything it cannot use.
    static std::unique_ptr<SkeletonDataAsset> Parse(std::string_view json, const std::string& assetPath,
                                                    AssetLoadContext* context);

    // Factor from the file's units to skeleton units, already applied to the data.
    float GetScale() const { return m_scale; }
    const std::shared_ptr<const SkeletonData>& GetSkeletonData() const { return m_data; }
    const std::vector<SkeletonAtlas>& GetAtlases() const { return m_atlases; }
    // The material of atlas i; null outside the list.
    Material* GetAtlasMaterial(int i) const;
    // Every atlas material, in atlas order.
    std::vector<Material*> GetMaterials() const;

private:
    float m_scale = 1;
    std::shared_ptr<const SkeletonData> m_data;
    std::vector<SkeletonAtlas> m_atlases;
};

}  // namespace engine
