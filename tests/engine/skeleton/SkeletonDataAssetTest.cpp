// The skeleton data loader: a document from a bundle with its atlas texture, and damaged documents
// refused with one error naming the asset and what is wrong.
#include "engine/skeleton/SkeletonDataAsset.h"

#include <gtest/gtest.h>

#include "common/FigureSkeleton.h"
#include "common/BundleWriter.h"
#include "common/EngineFixture.h"
#include "engine/assets/AssetBundle.h"
#include "engine/base/Error.h"
#include "engine/core/LogCapture.h"
#include "engine/lua/Registry.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"

using namespace engine;

namespace {

// Adds nothing of its own to the engine fixture, so each test writes the bundle or document it
// needs.
class SkeletonDataAssetTest : public testing_support::EngineTest {};

TEST_F(SkeletonDataAssetTest, LoadsFromABundleWithItsAtlasTextureAndMaterial) {
    // The atlas entry gives no size, so the region's coordinates are measured against this
    // texture. That is why a real 16 x 8 image is encoded rather than placeholder bytes.
    Texture2D tex(16, 8);
    const auto png = tex.EncodeToPNG();
    // The skin's entry for "r" is empty, so the attachment has to take its size from the atlas
    // region of the same name.
    const std::string json = R"({"name": "fig", "scale": 0.5, "audioPath": "snd/fig",
        "atlases": [{"name": "main", "texture": "Assets/fig.png", "regions": {"r": [8, 0, 8, 4]}}],
        "bones": [{"name": "root", "y": 4}], "slots": [{"name": "s", "bone": "root", "attachment": "r"}],
        "skins": [{"name": "default", "attachments": {"s": {"r": {}}}}]})";
    // PNG bytes may hold zeros, so the string is built from an iterator pair; a C string would
    // stop at the first zero.
    const std::string bundle = testing_support::WriteBundle(
        "figures", {{"Assets/fig.png", std::string(png.begin(), png.end()), AssetType::Texture},
                    {"Assets/fig.skel", json, AssetType::SkeletonData}});
    AssetBundle* b = AssetBundle::LoadFromMemory(bundle, "figures");
    ASSERT_NE(b, nullptr);
    auto* asset = b->LoadAsset<SkeletonDataAsset>("Assets/fig.skel");
    ASSERT_NE(asset, nullptr);
    EXPECT_FLOAT_EQ(asset->GetScale(), 0.5f);
    // The reference points into data reached through the asset, so it is used only before the
    // bundle is unloaded.
    const SkeletonData& data = *asset->GetSkeletonData();
    EXPECT_EQ(data.name, "fig");
    EXPECT_EQ(data.audioPath, "snd/fig");
    EXPECT_FLOAT_EQ(data.bones[0].y, 2);  // scaled
    // Slot 0 is the document's only slot. The look-up answers a pointer to a stored pointer, hence
    // the check for null before the double dereference below.
    const auto* region = data.GetDefaultSkin()->GetAttachment(0, "r");
    ASSERT_NE(region, nullptr);
    EXPECT_FLOAT_EQ((*region)->width, 4);  // the region's 8 pixels, scaled
    // The region starts at x 8 of 16 pixels and has an edge at y 4 of 8, so both coordinates come
    // out as 0.5. Applying the scale to them as well would give 0.25.
    EXPECT_FLOAT_EQ((*region)->u0, 0.5f);
    EXPECT_FLOAT_EQ((*region)->v1, 0.5f);
    Material* m = asset->GetAtlasMaterial(0);
    ASSERT_NE(m, nullptr);
    // Compares pointers: the material must hold the very texture object the bundle answers for
    // that path, not a second decoded copy.
    EXPECT_EQ(m->GetMainTexture(), b->LoadAsset("Assets/fig.png", AssetType::Texture));
    // The atlas entry names no shader and sets no alpha option, so this is the value a plain entry
    // ends up with.
    EXPECT_EQ(m->GetInt("_StraightAlphaInput"), 0);
    b->Unload(true);
    // These look-ups go by type name and touch nothing from the bundle, so they can follow the
    // unload.
    EXPECT_NE(lua::Registry::Get().FindByPath("engine.SkeletonAnimation"), nullptr);
    EXPECT_NE(lua::Registry::Get().FindByPath("engine.SkeletonDataAsset"), nullptr);
}

// The bundle itself is sound and loads; only the asset inside it fails, because its atlas names a
// texture path the bundle does not hold. The caller sees null, and the reason goes to the log.
TEST_F(SkeletonDataAssetTest, ATextureOutsideTheBundleFailsTheLoadWithOneError) {
    const std::string bundle = testing_support::WriteBundle(
        "figures", {{"Assets/fig.skel", R"({"atlases": [{"name": "a", "texture": "Assets/none.png"}], "bones": [{"name": "r"}]})",
                     AssetType::SkeletonData}});
    AssetBundle* b = AssetBundle::LoadFromMemory(bundle, "figures");
    ASSERT_NE(b, nullptr);
    // Opened after the bundle is loaded, so the count below covers the asset load alone.
    LogCapture log;
    EXPECT_EQ(b->LoadAsset("Assets/fig.skel", AssetType::SkeletonData), nullptr);
    EXPECT_EQ(log.Count(LogType::Error), 1u);
    EXPECT_TRUE(log.Contains("skeleton data 'Assets/fig.skel': texture 'Assets/none.png' is not in bundle 'figures'"));
    b->Unload(true);
}

// Calls the parser directly, where a refusal arrives as a thrown Error instead of a null asset and
// a log entry. Each row is meant to break one rule, so the fragment shows which check refused it.
TEST_F(SkeletonDataAssetTest, DamagedDocumentsAreRefusedWithWhatIsWrong) {
    // Has no outer braces, so that a row can add a skins section after it and close the object. It
    // defines slot "s" on bone "r" but no atlas, so a skin entry "a" finds no region.
    const std::string root = R"("bones": [{"name": "r"}], "slots": [{"name": "s", "bone": "r"}])";
    // A fragment is only part of the message, so wording around it may change freely. Some rows
    // turn on numbers: region "q" reaches 8 in an atlas 4 wide, and a key at 0.5 follows one at 1,
    // though key times may not go back.
    const struct {
        std::string json;
        const char* error;
    } cases[] = {
        {"not json", "skeleton data 'x'"},
        {"[]", "the document must be an object"},
        {"{}", "bones must hold at least the root bone"},
        {R"({"scale": 0, "bones": [{"name": "r"}]})", "scale must be above 0"},
        {R"({"bones": [{"name": "r", "x": "1"}]})", "bones[0].x must be a number"},
        {R"({"bones": [{"name": "r"}, {"name": "b", "parent": "c"}]})", "parent 'c' is not a bone listed before it"},
        {R"({"bones": [{"name": "r"}, {"name": "r", "parent": "r"}]})", "bone 'r' is named twice"},
        {R"({"bones": [{"name": "r"}, {"name": "b"}]})", "needs a parent"},
        {R"({"bones": [{"name": "r"}], "slots": [{"name": "s", "bone": "q"}]})", "slot 's': bone 'q' is not a bone"},
        {"{" + root + R"(, "skins": [{"name": "default", "attachments": {"s": {"a": {}}}}]})", "region 'a' is in no atlas"},
        {"{" + root + R"(, "skins": [{"name": "default", "attachments": {"t": {}}}]})", "slot 't' is not a slot"},
        {R"({"atlases": [{"name": "a", "size": [4, 4], "regions": {"q": [0, 0, 8, 8]}}], "bones": [{"name": "r"}]})",
         "atlases[0].regions.q lies outside the atlas"},
        {R"({"atlases": [{"name": "a", "regions": {"q": [0, 0, 1, 1]}}], "bones": [{"name": "r"}]})",
         "needs a texture or a size"},
        {R"({"atlases": [{"name": "a", "size": [4, 4], "shader": "Nope"}], "bones": [{"name": "r"}]})", "not a known shader"},
        {R"({"bones": [{"name": "r"}], "animations": [{"name": "a", "bones": {"r": {"rotate": [{"time": 1}, {"time": 0.5}]}}}]})",
         "before the key ahead of it"},
        {R"({"bones": [{"name": "r"}], "animations": [{"name": "a", "bones": {"r": {"rotate": [{"curve": "bezier"}]}}}]})",
         "curve must be \"linear\" or \"stepped\""},
        {R"({"bones": [{"name": "r"}], "animations": [{"name": "a", "bones": {"r": {"shear": [{}]}}}]})", "is not a bone timeline"},
        {R"({"bones": [{"name": "r"}], "animations": [{"name": "a", "bones": {"r": {"rotate": []}}}]})", "has no keys"},
        {R"({"bones": [{"name": "r"}], "animations": [{"name": "a", "events": [{"name": "boom"}]}]})", "event 'boom' is not an event"},
        {R"({"bones": [{"name": "r"}], "events": [{"name": "e", "int": 1.5}]})", "events[0].int must be an integer"},
        {R"({"bones": [{"name": "r"}], "animations": [{"name": "a"}, {"name": "a"}]})", "animation 'a' is named twice"},
        {R"({"bones": [{"name": "r"}], "animations": [{"name": "a", "duration": -1}]})", "duration must not be negative"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        try {
            // No bundle is passed, so no row can depend on loading a texture; atlases that need
            // dimensions give a size instead.
            SkeletonDataAsset::Parse(c.json, "x", nullptr);
            // Reached only if nothing was thrown. It records a failure without leaving the test,
            // so the remaining rows still run.
            ADD_FAILURE() << "accepted";
        } catch (const Error& e) {
            // Both parts are checked for every row: the asset's name, so a reader of the log can
            // find the document, and the particular fault.
            EXPECT_NE(std::string(e.what()).find("skeleton data 'x'"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
    }
    // The counterpart to the table: a sound document must still pass, or a parser that refused
    // everything would satisfy the rows above.
    EXPECT_NO_THROW(skeleton_test::Figure());
}

}  // namespace
