// ChunkLoadParser: packing a decoration's components into Base64 records and restoring them,
// including damaged text.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "VIror/Base/Crypt.h"
#include "VIror/Render/URPSpriteRenderer.h"
#include "VIror/Scene/SceneObject/SceneObjectComp.h"
#include "XGame/Chunk/ChunkLoadParser.h"
#include "XGame/Scene_Home/SceneRegionComp.h"
#include "common/EngineFixture.h"
#include "engine/core/GameObject.h"

using VIror::Crypt;
using VIror::SceneObjectComp;
using VIror::SceneRegionComp;
using VIror::URPSpriteRenderer;

namespace {

// Little-endian record bytes, built by hand so the tests check the layout, not the writer.
struct Bytes {
    std::vector<uint8_t> b;
    // The low byte goes first: 2 becomes 02 00.
    Bytes& U16(uint16_t v) {
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(v >> 8));
        return *this;
    }
    Bytes& I32(int32_t v) {
        // The cast to unsigned comes before the shift so that negative values give their two's
        // complement bytes: -4 becomes FC FF FF FF.
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
        return *this;
    }
    Bytes& U8(uint8_t v) {
        b.push_back(v);
        return *this;
    }
    // n must not exceed the bytes present, or the unsigned subtraction wraps round to a huge size.
    Bytes& Cut(size_t n) {
        b.resize(b.size() - n);
        return *this;
    }
    std::string Text() const { return Crypt::GetBase64String(b); }
};

// Tag 0 and five 32-bit numbers, 2 + 5 * 4 = 22 bytes. The chained calls return a reference to a
// temporary, which is safe to use here because the result is copied out by value before the
// temporary ends.
Bytes RegionRecord(int config, int mask, int x, int y, int z) { return Bytes().U16(0).I32(config).I32(mask).I32(x).I32(y).I32(z); }
// Tag 2 and one byte per axis, 4 bytes in all.
Bytes FlipRecord(bool x, bool y) { return Bytes().U16(2).U8(x ? 1 : 0).U8(y ? 1 : 0); }

}  // namespace

// The fixture shares its name with the class under test, so the tests must write
// VIror::ChunkLoadParser to reach the parser.
class ChunkLoadParser : public testing_support::EngineTest {
protected:
    // Each flag adds one component, in the order of the record tags 0, 1 and 2.
    engine::GameObject* Object(bool region, bool sceneObject, bool renderer) {
        engine::GameObject* go = engine::GameObject::Create("deco");
        if (region) go->AddComponent<SceneRegionComp>();
        if (sceneObject) go->AddComponent<SceneObjectComp>();
        if (renderer) go->AddComponent<URPSpriteRenderer>();
        return go;
    }
    static std::vector<uint8_t> Decode(const std::string& text) { return Crypt::Base64ToByteArray(text); }
};

TEST_F(ChunkLoadParser, PacksOneRecordPerComponentInTagOrder) {
    engine::GameObject* plain = Object(false, true, true);
    const std::string one = VIror::ChunkLoadParser::Pack(plain);
    // Base64 turns each started group of three bytes into four characters: 38 bytes make 13
    // groups, hence 52 characters. The 38 bytes are a two-byte tag and 36 bytes of payload.
    EXPECT_EQ(one.size(), 52u);  // an unmirrored renderer writes nothing
    ASSERT_EQ(Decode(one).size(), 38u);
    EXPECT_EQ(Decode(one)[0], 1);

    engine::GameObject* all = Object(true, true, true);
    all->GetComponent<URPSpriteRenderer>()->SetFlipX(true);
    const std::vector<uint8_t> bytes = Decode(VIror::ChunkLoadParser::Pack(all));
    // 22 bytes of region, 38 of scene object and 4 of renderer. The tags therefore sit at offsets
    // 0, 22 and 60, and the two flip bytes at 62 and 63.
    ASSERT_EQ(bytes.size(), 64u);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[22], 1);
    EXPECT_EQ(bytes[60], 2);
    EXPECT_EQ(bytes[62], 1);  // flipX
    EXPECT_EQ(bytes[63], 0);

    // The shared stream starts empty at every call.
    EXPECT_EQ(VIror::ChunkLoadParser::Pack(Object(false, false, false)), "");
    EXPECT_EQ(VIror::ChunkLoadParser::Pack(nullptr), "");
    // Repeating the first pack after a longer one shows that no bytes of the longer text remain in
    // the stream.
    EXPECT_EQ(VIror::ChunkLoadParser::Pack(plain), one);
}

// Nearly every field gets a value of its own, so that two fields swapped between writing and
// reading would show. The negative cells check that the sign survives, and flipping only Y tells
// the two flip bytes apart.
TEST_F(ChunkLoadParser, RoundTripsEveryComponentKind) {
    engine::GameObject* src = Object(true, true, true);
    auto* region = src->GetComponent<SceneRegionComp>();
    region->SetConfigId(7);
    region->SetTouchMask(12);
    region->SetCellPosition({3, -4, 0});
    auto* so = src->GetComponent<SceneObjectComp>();
    so->SetConfigId(101);
    so->SetGroupId(5);
    so->SetDir(1);
    so->SetCellSize({2, 3, 1});
    so->SetCellPos({-9, 8, 0});
    src->GetComponent<URPSpriteRenderer>()->SetFlipY(true);
    const std::string text = VIror::ChunkLoadParser::Pack(src);

    engine::GameObject* dst = Object(true, true, true);
    ASSERT_TRUE(VIror::ChunkLoadParser::UnPack(dst, text));
    auto* r = dst->GetComponent<SceneRegionComp>();
    EXPECT_EQ(r->GetConfigId(), 7);
    EXPECT_EQ(r->GetTouchMask(), 12);
    EXPECT_EQ(r->GetCellPosition(), engine::Vector3Int(3, -4, 0));  // no current scene: the cell is stored
    auto* o = dst->GetComponent<SceneObjectComp>();
    EXPECT_EQ(o->GetConfigId(), 101);
    EXPECT_EQ(o->GetGroupId(), 5);
    EXPECT_EQ(o->GetDir(), 1);
    EXPECT_EQ(o->GetCellSize(), engine::Vector3Int(2, 3, 1));
    EXPECT_EQ(o->GetCellPos(), engine::Vector3Int(-9, 8, 0));
    EXPECT_FALSE(dst->GetComponent<URPSpriteRenderer>()->GetFlipX());
    EXPECT_TRUE(dst->GetComponent<URPSpriteRenderer>()->GetFlipY());

    // A text without a renderer record leaves the renderer's own flips alone; records of missing
    // components are skipped.
    engine::GameObject* mirrored = Object(false, false, true);
    mirrored->GetComponent<URPSpriteRenderer>()->SetFlipX(true);
    // The reader must step over the region's 20 payload bytes even with no component to take them.
    // If it did not, the config id 1 would be read as tag 1, whose 36-byte payload is longer than
    // what is left.
    EXPECT_TRUE(VIror::ChunkLoadParser::UnPack(mirrored, RegionRecord(1, 2, 3, 4, 5).Text()));
    EXPECT_TRUE(mirrored->GetComponent<URPSpriteRenderer>()->GetFlipX());
}

// An unknown tag carries no length, so the reader can only pass over the tag itself. Here tag 5
// takes bytes 0 and 1, the flip record starts at 2 and the region record at 6. The region coming
// last also shows that tags need not ascend.
TEST_F(ChunkLoadParser, UnknownTagsAreTwoBytesAndRecordsComeInAnyOrder) {
    engine::GameObject* go = Object(true, false, true);
    Bytes text = Bytes().U16(5);
    const Bytes flip = FlipRecord(true, false);
    text.b.insert(text.b.end(), flip.b.begin(), flip.b.end());
    const Bytes region = RegionRecord(9, 1, 0, 0, 0);
    text.b.insert(text.b.end(), region.b.begin(), region.b.end());
    ASSERT_TRUE(VIror::ChunkLoadParser::UnPack(go, text.Text()));
    EXPECT_TRUE(go->GetComponent<URPSpriteRenderer>()->GetFlipX());
    EXPECT_FALSE(go->GetComponent<URPSpriteRenderer>()->GetFlipY());
    EXPECT_EQ(go->GetComponent<SceneRegionComp>()->GetConfigId(), 9);
}

TEST_F(ChunkLoadParser, DamagedTextStopsAtTheFaultAndKeepsWhatCameBefore) {
    struct Case {
        const char* name;
        std::string text;
        int configAfter;  // the region's config id after the call (0: untouched)
        bool flipAfter;
    };
    // The cut region keeps 19 of its 22 bytes, so its config id of 4 is still complete. The id is
    // nevertheless expected to stay 0: a record is applied whole or not at all, while the flip
    // before it stands.
    Bytes goodThenCut = FlipRecord(true, true);
    const Bytes cutRegion = RegionRecord(4, 0, 0, 0, 0).Cut(3);
    goodThenCut.b.insert(goodThenCut.b.end(), cutRegion.b.begin(), cutRegion.b.end());
    // A single extra byte cannot form a two-byte tag. The call reports failure, but the region's
    // config id of 6 has already been applied.
    Bytes goodThenHalfTag = RegionRecord(6, 0, 0, 0, 0).U8(2);
    const Case cases[] = {
        {"not Base64", "@@@@", 0, false},
        {"bad padding", "AAA=A", 0, false},
        {"payload cut short", RegionRecord(4, 0, 0, 0, 0).Cut(1).Text(), 0, false},
        {"flip record cut short", FlipRecord(true, true).Cut(1).Text(), 0, false},
        {"a good record, then a cut one", goodThenCut.Text(), 0, true},
        {"a good record, then half a tag", goodThenHalfTag.Text(), 6, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new object for each case keeps values applied by an earlier text from passing for
        // results of this one.
        engine::GameObject* go = Object(true, false, true);
        EXPECT_FALSE(VIror::ChunkLoadParser::UnPack(go, c.text));
        EXPECT_EQ(go->GetComponent<SceneRegionComp>()->GetConfigId(), c.configAfter);
        EXPECT_EQ(go->GetComponent<URPSpriteRenderer>()->GetFlipX(), c.flipAfter);
    }
    EXPECT_FALSE(VIror::ChunkLoadParser::UnPack(Object(true, false, false), ""));
    // The shared read stream recovers: a good text after a damaged one applies in full.
    engine::GameObject* go = Object(true, false, false);
    EXPECT_TRUE(VIror::ChunkLoadParser::UnPack(go, RegionRecord(3, 0, 1, 1, 0).Text()));
    EXPECT_EQ(go->GetComponent<SceneRegionComp>()->GetConfigId(), 3);
}
