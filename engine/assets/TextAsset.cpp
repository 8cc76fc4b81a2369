/*
 * Holds the loaded bytes and shows them to Lua in two forms: text as a string, bytes as a vector
 * of unsigned values built on each read.
 */
#include "engine/assets/TextAsset.h"

#include <utility>
#include "engine/lua/Register.h"

namespace engine {

TextAsset::TextAsset(std::string assetPath, std::string bytes)
    : Asset(AssetType::Text, std::move(assetPath)), m_bytes(std::move(bytes)) {}


ENGINE_REGISTER(TextAsset) {
    lua::Class<TextAsset>("engine.TextAsset").Base<Asset>()
        .Property("text", &TextAsset::GetText)
        .Property("bytes", [](const TextAsset* t) { return std::vector<std::uint8_t>(t->GetBytes().begin(), t->GetBytes().end()); });
}

}  // namespace engine
