#pragma once
// The per-instance component data of a decoration (PrefabInsData): Base64 text of little-endian
// records laid end to end, each a u16 tag (PrefabCompType) followed by its payload:
//   0 SceneRegionComp    int32 config id, int32 touch mask, int32 x, y, z of the cell position (20 bytes)
//   1 SceneObjectComp    int32 config id, group id, direction, x, y, z of the cell size,
//                        x, y, z of the source cell (36 bytes)
//   2 URPSpriteRenderer  byte flipX, byte flipY (2 bytes)
// Pack writes at most one record of each kind, in tag order; the renderer record only for a
// mirrored renderer. UnPack accepts any order and any number of records; a tag above 2 is two bytes
// and nothing more. Damaged text (not Base64, a record cut short) stops UnPack at the fault: the
// records before it stay applied and the answer is false. Nothing here logs. Main thread only: the
// two streams are shared by every call.
#include <cstdint>
#include <string>

#include "engine/core/Fwd.h"

namespace VIror {

class XBinaryReader;
class XBinaryWriter;

enum class PrefabCompType : uint16_t { SceneRegionComp = 0, SceneObjectComp = 1, URPSpriteRenderer = 2 };

class ChunkLoadParser {
public:
    // "" when the object carries none of the three kinds (or only an unmirrored renderer).
    static std::string Pack(engine::GameObject* prefabIns);
    // False for an empty text (nothing is touched) and for damaged text; true otherwise. A record
    // whose component the object lacks is read and skipped.
    static bool UnPack(engine::GameObject* prefabIns, const std::string& base64Buffer);

private:
    struct ParseHandler {
        void (*writerFunc)(XBinaryWriter&, engine::GameObject*);
        void (*readerFunc)(XBinaryReader&, engine::GameObject*);
    };
    static const ParseHandler parseHandlers[3];

    static void WriteSceneRegionComp(XBinaryWriter& writer, engine::GameObject* go);
    static void ReadSceneRegionComp(XBinaryReader& reader, engine::GameObject* go);
    static void WriteSceneObjectComp(XBinaryWriter& writer, engine::GameObject* go);
    static void ReadSceneObjectComp(XBinaryReader& reader, engine::GameObject* go);
    static void WriteURPSpriteRenderer(XBinaryWriter& writer, engine::GameObject* go);
    static void ReadURPSpriteRenderer(XBinaryReader& reader, engine::GameObject* go);
};

}  // namespace VIror
