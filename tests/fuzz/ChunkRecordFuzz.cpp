// The per-instance component records of a decoration: the input is the decoded byte string, handed
// to the reader as Base64 (and once as raw text, which is mostly not Base64), onto an object that
// carries every component kind the records name. UnPack answers; it never throws.
#include "Fuzz.h"
#include "VIror/Base/Crypt.h"
#include "VIror/Render/URPSpriteRenderer.h"
#include "VIror/Scene/SceneObject/SceneObjectComp.h"
#include "XGame/Chunk/ChunkLoadParser.h"
#include "XGame/Scene_Home/SceneRegionComp.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietEngine();
    engine::GameObject* go = engine::GameObject::Create("deco");
    go->AddComponent<VIror::SceneRegionComp>();
    go->AddComponent<VIror::SceneObjectComp>();
    go->AddComponent<VIror::URPSpriteRenderer>();
    const std::string text = VIror::Crypt::GetBase64String(fuzz::Bytes(data, size));
    const bool whole = VIror::ChunkLoadParser::UnPack(go, text);
    // Whole input of complete records packs back into records the reader takes whole again.
    if (whole && !VIror::ChunkLoadParser::UnPack(go, VIror::ChunkLoadParser::Pack(go)) &&
        !VIror::ChunkLoadParser::Pack(go).empty())
        __builtin_trap();
    (void)VIror::ChunkLoadParser::UnPack(go, fuzz::Text(data, size));
    engine::Engine::Shutdown();
    return 0;
}
