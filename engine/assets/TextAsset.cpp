#include "engine/assets/TextAsset.h"

#include <utility>

namespace engine {

TextAsset::TextAsset(std::string assetPath, std::string bytes)
    : Asset(AssetType::Text, std::move(assetPath)), m_bytes(std::move(bytes)) {}

}  // namespace engine
