#pragma once
#include <string>

#include "engine/assets/Asset.h"

namespace engine {

// Raw bytes from a bundle or the resources store: scripts, JSON, data files.
class TextAsset : public Asset {
public:
    static constexpr AssetType StaticType = AssetType::Text;

    TextAsset(std::string assetPath, std::string bytes);
    // The bytes as stored. The reference is good while the asset lives; copy to keep them past an unload.
    const std::string& GetBytes() const { return m_bytes; }
    // The same bytes, as a copy.
    std::string GetText() const { return m_bytes; }
    const char* GetTypeName() const override { return "TextAsset"; }

private:
    std::string m_bytes;
};

}  // namespace engine
