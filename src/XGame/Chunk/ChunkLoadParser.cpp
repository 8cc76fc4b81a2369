/*
 * Turns the region, scene-object and mirrored-sprite settings of one game object into Base64 text,
 * and applies such text to an object. Pack runs the three writers over a shared stream and encodes
 * what they leave there. UnPack decodes into a second shared stream and lets each tag pick the
 * reader for the bytes after it. Records carry no length, so each writer and its reader must agree
 * field for field, or everything behind the first mismatch is misread.
 */
#include "XGame/Chunk/ChunkLoadParser.h"

#include <memory>

#include "VIror/Base/Crypt.h"
#include "VIror/Base/Stream/MemoryStream.h"
#include "VIror/Base/Stream/XBinaryReader.h"
#include "VIror/Base/Stream/XBinaryWriter.h"
#include "VIror/Render/URPSpriteRenderer.h"
#include "VIror/Scene/SceneObject/SceneObjectComp.h"
#include "XGame/Scene_Home/SceneRegionComp.h"
#include "engine/base/Error.h"
#include "engine/core/GameObject.h"
#include "engine/lua/Register.h"

namespace VIror {

namespace {

// The packing and unpacking streams, made at the first use and reused by every later call.
struct Streams {
    // Declared ahead of the writer because members are initialised in declaration order and the
    // writer is built on this stream; the reader pair below follows the same rule.
    std::shared_ptr<MemoryStream> writerStream = std::make_shared<MemoryStream>();
    XBinaryWriter writer{writerStream};
    std::shared_ptr<MemoryStream> readStream = std::make_shared<MemoryStream>();
    XBinaryReader reader{readStream};
    Streams() {
        writer.SetLittleEndian(true);
        reader.SetLittleEndian(true);
    }
};

// There is one pair of streams for all callers, so a Pack started inside another Pack would reset
// the outer one's bytes; the same holds for UnPack.
Streams& Shared() {
    static Streams streams;
    return streams;
}

// A null object answers like one without the component, so Pack turns null into empty text and the
// readers still consume their payload.
template <class T>
T* Find(engine::GameObject* go) {
    return go ? go->GetComponent<T>() : nullptr;
}

void WriteVectorInt(XBinaryWriter& writer, engine::Vector3Int v) {
    writer.WriteInt(v.x);
    writer.WriteInt(v.y);
    writer.WriteInt(v.z);
}

// Separate statements fix the order x, y, z; reads placed as arguments of one function call could
// run in any order.
engine::Vector3Int ReadVectorInt(XBinaryReader& reader) {
    const int x = reader.ReadInt();
    const int y = reader.ReadInt();
    const int z = reader.ReadInt();
    return {x, y, z};
}

void WriteTag(XBinaryWriter& writer, PrefabCompType tag) { writer.WriteUShort(static_cast<uint16_t>(tag)); }

}  // namespace

// The position in this table is the tag value, because UnPack indexes it with the raw number read.
// A new kind needs an entry at its enum value, a larger array size and a higher limit in UnPack.
// The table order is also the order in which Pack writes.
const ChunkLoadParser::ParseHandler ChunkLoadParser::parseHandlers[3] = {
    {&ChunkLoadParser::WriteSceneRegionComp, &ChunkLoadParser::ReadSceneRegionComp},
    {&ChunkLoadParser::WriteSceneObjectComp, &ChunkLoadParser::ReadSceneObjectComp},
    {&ChunkLoadParser::WriteURPSpriteRenderer, &ChunkLoadParser::ReadURPSpriteRenderer},
};

std::string ChunkLoadParser::Pack(engine::GameObject* prefabIns) {
    Streams& s = Shared();
    // The stream still holds the previous call's bytes; without the cut, a shorter result would
    // keep the old tail, since the whole length is encoded below.
    s.writerStream->SetLength(0);
    s.writerStream->SetPosition(0);
    for (const ParseHandler& h : parseHandlers) h.writerFunc(s.writer, prefabIns);
    const size_t length = s.writerStream->GetLength();
    if (length == 0) return "";
    return Crypt::GetBase64String(std::vector<uint8_t>(s.writerStream->Data(), s.writerStream->Data() + length));
}

bool ChunkLoadParser::UnPack(engine::GameObject* prefabIns, const std::string& base64Buffer) {
    if (base64Buffer.empty()) return false;
    Streams& s = Shared();
    try {
        const std::vector<uint8_t> bytes = Crypt::Base64ToByteArray(base64Buffer);
        s.readStream->SetLength(0);
        s.readStream->SetPosition(0);
        s.readStream->Write(bytes.data(), bytes.size());
        // Writing left the position at the end, where the loop would stop at once, so it goes back
        // to the first tag.
        s.readStream->SetPosition(0);
        // A region record takes 2 + 20 = 22 bytes and a renderer record 2 + 2 = 4, so a text
        // holding both is read at positions 0 and 22 and ends at 26.
        while (s.readStream->GetPosition() < s.readStream->GetLength()) {
            const uint16_t tag = s.reader.ReadUShort();
            if (tag < 3) parseHandlers[tag].readerFunc(s.reader, prefabIns);
        }
    } catch (const engine::Error&) {
        // Not Base64, or a record cut short: what was read before the fault stays applied.
        return false;
    }
    return true;
}

void ChunkLoadParser::WriteSceneRegionComp(XBinaryWriter& writer, engine::GameObject* go) {
    SceneRegionComp* comp = Find<SceneRegionComp>(go);
    if (!comp) return;
    WriteTag(writer, PrefabCompType::SceneRegionComp);
    writer.WriteInt(comp->GetConfigId());
    writer.WriteInt(comp->GetTouchMask());
    WriteVectorInt(writer, comp->GetCellPosition());
}

void ChunkLoadParser::ReadSceneRegionComp(XBinaryReader& reader, engine::GameObject* go) {
    // The payload is read before the component is looked up, so the position lands on the next tag
    // even when the object has no such component.
    const int configId = reader.ReadInt();
    const int touchMask = reader.ReadInt();
    const engine::Vector3Int cell = ReadVectorInt(reader);
    SceneRegionComp* comp = Find<SceneRegionComp>(go);
    if (!comp) return;
    comp->SetConfigId(configId);
    comp->SetTouchMask(touchMask);
    comp->SetCellPosition(cell);  // without a current scene this only stores the cell
}

void ChunkLoadParser::WriteSceneObjectComp(XBinaryWriter& writer, engine::GameObject* go) {
    SceneObjectComp* comp = Find<SceneObjectComp>(go);
    if (!comp) return;
    WriteTag(writer, PrefabCompType::SceneObjectComp);
    writer.WriteInt(comp->GetConfigId());
    writer.WriteInt(comp->GetGroupId());
    writer.WriteInt(comp->GetDir());
    WriteVectorInt(writer, comp->GetCellSize());
    WriteVectorInt(writer, comp->GetCellPos());
}

void ChunkLoadParser::ReadSceneObjectComp(XBinaryReader& reader, engine::GameObject* go) {
    const int configId = reader.ReadInt();
    const int groupId = reader.ReadInt();
    const int dir = reader.ReadInt();
    const engine::Vector3Int size = ReadVectorInt(reader);
    const engine::Vector3Int cell = ReadVectorInt(reader);
    SceneObjectComp* comp = Find<SceneObjectComp>(go);
    if (!comp) return;
    comp->SetConfigId(configId);
    comp->SetGroupId(groupId);
    comp->SetDir(dir);
    comp->SetCellSize(size);
    // The single stored cell feeds both setters, after direction and size have been set.
    comp->SetCellPos(cell);
    comp->SetCellPosition(cell);
}

void ChunkLoadParser::WriteURPSpriteRenderer(XBinaryWriter& writer, engine::GameObject* go) {
    URPSpriteRenderer* comp = Find<URPSpriteRenderer>(go);
    // An unmirrored renderer leaves no record, so UnPack does not clear a flip the target object
    // already has.
    if (!comp || (!comp->GetFlipX() && !comp->GetFlipY())) return;
    WriteTag(writer, PrefabCompType::URPSpriteRenderer);
    writer.WriteBool(comp->GetFlipX());
    writer.WriteBool(comp->GetFlipY());
}

void ChunkLoadParser::ReadURPSpriteRenderer(XBinaryReader& reader, engine::GameObject* go) {
    const bool flipX = reader.ReadBool();
    const bool flipY = reader.ReadBool();
    URPSpriteRenderer* comp = Find<URPSpriteRenderer>(go);
    if (!comp) return;
    comp->SetFlipX(flipX);
    comp->SetFlipY(flipY);
}

ENGINE_REGISTER(ChunkLoadParser) {
    engine::lua::Class<ChunkLoadParser>("VIror.ChunkLoadParser")
        .Static("Pack", &ChunkLoadParser::Pack)
        .Static("UnPack", [](engine::GameObject* prefabIns, const char* base64Buffer) {
            // A null text is answered here because building the std::string parameter from a null
            // pointer is undefined.
            return base64Buffer != nullptr && ChunkLoadParser::UnPack(prefabIns, base64Buffer);
        });
    engine::lua::Enum<PrefabCompType>("VIror.PrefabCompType")
        .Value("SceneRegionComp", PrefabCompType::SceneRegionComp)
        .Value("SceneObjectComp", PrefabCompType::SceneObjectComp)
        .Value("URPSpriteRenderer", PrefabCompType::URPSpriteRenderer);
}

}  // namespace VIror
