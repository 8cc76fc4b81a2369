/*
 * Tests UI packages from their JSON description to the elements built from it, their disposal, and
 * the refusal of bad input. A loader callback stands between package and assets: it serves objects
 * from a map and logs every request, which lets the tests see when something is loaded and how
 * often. Packages and destroy hooks are static, so each test's teardown has to clear them.
 */
#include <gmock/gmock.h>

#include <functional>
#include <map>
#include <memory>

#include "common/EngineFixture.h"
#include "engine/assets/TextAsset.h"
#include "engine/base/Error.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Container.h"
#include "engine/ui/Image.h"
#include "engine/ui/Loader.h"
#include "engine/ui/Stage.h"
#include "engine/ui/TextField.h"
#include "engine/ui/UIPackage.h"

using engine::ui::DestroyMethod;
using engine::ui::UIPackage;

namespace {
// One package with an image, a skeleton and a component. The component uses bg twice, by src and
// by URL, to show that both ways reach the same item; nothing in it uses hero.
const char* kDescription = R"({"name": "Home", "items": [
  {"name": "bg", "type": "image", "width": 8, "height": 4},
  {"name": "hero", "type": "skeleton"},
  {"name": "Panel", "type": "component", "width": 100, "height": 40, "children": [
    {"type": "image", "name": "back", "src": "bg", "x": 1, "y": 2},
    {"type": "text", "name": "title", "text": "Hi", "size": 14, "color": "#ff0000"},
    {"type": "loader", "name": "icon", "url": "ui://Home/bg", "width": 4, "height": 4}
  ]}
]})";
}  // namespace

class UIPackageTest : public testing_support::EngineTest {
protected:
    // Keyed by full path with extension, as the loader is asked for them. The map owns the objects
    // and outlives the packages, which are removed in TearDown.
    std::map<std::string, std::unique_ptr<engine::Object>> assets;
    std::vector<std::string> asked;
    std::vector<engine::Object*> texturesFreed, skeletonsFreed;
    UIPackage::LoadResource load = [this](const std::string& name, const std::string& ext, engine::AssetType,
                                          DestroyMethod& method) -> engine::Object* {
        asked.push_back(name + ext);
        // Custom leaves disposal to the hooks. The map still owns the object, so a package that
        // destroyed it would cause a double delete.
        method = DestroyMethod::Custom;
        auto it = assets.find(name + ext);
        // An unknown name yields null, which the package has to handle as a missing asset.
        return it == assets.end() ? nullptr : it->second.get();
    };
    void SetUp() override {
        EngineTest::SetUp();
        assets["Assets/UI/Home.json"] = std::make_unique<engine::TextAsset>("Assets/UI/Home.json", kDescription);
        assets["Assets/UI/Home/bg.png"] = std::make_unique<engine::Texture2D>(8, 4);
        // Item files sit in a folder named after the package path, while the description is that
        // path plus .json.
        assets["Assets/UI/Home/hero.json"] = std::make_unique<engine::TextAsset>("hero", "{}");
        // The hooks only record the pointer and free nothing, because the map owns the objects.
        UIPackage::TextureDestroyMethod = [this](engine::Texture2D* t) { texturesFreed.push_back(t); };
        UIPackage::CustomDestroySkeletonMethod = [this](engine::Object* o) { skeletonsFreed.push_back(o); };
    }
    void TearDown() override {
        // Packages go first, while the hooks they call on disposal are still set. The hooks
        // capture this fixture and must be cleared before it is gone.
        UIPackage::RemoveAllPackages();
        UIPackage::TextureDestroyMethod = nullptr;
        UIPackage::CustomDestroySkeletonMethod = nullptr;
        engine::ui::Stage::Reset();
        EngineTest::TearDown();
    }
};

TEST_F(UIPackageTest, BuildsComponentsAndLoadsResourcesOnFirstUse) {
    UIPackage* pkg = UIPackage::AddPackage("Assets/UI/Home", load);
    ASSERT_NE(pkg, nullptr);
    // Adding the same path again returns the existing package, and the log shows that the
    // description isn't read twice.
    EXPECT_EQ(UIPackage::AddPackage("Assets/UI/Home", load), pkg);
    EXPECT_THAT(asked, testing::ElementsAre("Assets/UI/Home.json"));
    EXPECT_EQ(UIPackage::GetItemByURL("ui://Home/bg"), pkg->GetItemByName("bg"));
    EXPECT_EQ(UIPackage::GetItemByURL("ui://Other/bg"), nullptr);
    // The caller owns the created tree, and the pointers taken from it below are valid only as
    // long as made is.
    auto made = UIPackage::CreateObject("Home", "Panel");
    auto* panel = made ? made->AsContainer() : nullptr;
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->GetNumChildren(), 3);
    auto* back = dynamic_cast<engine::ui::Image*>(panel->GetChild("back"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->texture->GetNativeTexture(), assets["Assets/UI/Home/bg.png"].get());
    EXPECT_FLOAT_EQ(back->x, 1);
    auto* title = dynamic_cast<engine::ui::TextField*>(panel->GetChild("title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->GetText(), "Hi");
    EXPECT_FLOAT_EQ(title->GetTextFormat().color.r, 1);
    auto* icon = dynamic_cast<engine::ui::Loader*>(panel->GetChild("icon"));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->GetTexture(), back->texture);  // one wrapper per item
    // The texture is requested once for its two users, and hero never, since nothing has needed
    // it.
    EXPECT_THAT(asked, testing::ElementsAre("Assets/UI/Home.json", "Assets/UI/Home/bg.png"));
}

TEST_F(UIPackageTest, DisposeHandsCustomResourcesAndSkeletonsToTheHooks) {
    UIPackage* pkg = UIPackage::AddPackage("Assets/UI/Home", load);
    // Both resources are loaded first, so that the package has something to hand to the hooks when
    // it is removed.
    pkg->GetItemTexture(*pkg->GetItemByName("bg"));
    pkg->GetItemAsset(*pkg->GetItemByName("hero"));
    UIPackage::RemovePackage("Home");  // by name
    EXPECT_EQ(UIPackage::GetByName("Home"), nullptr);
    EXPECT_THAT(texturesFreed, testing::ElementsAre(assets["Assets/UI/Home/bg.png"].get()));
    // The hook is chosen by the item's type: hero is a plain TextAsset here, yet it arrives as a
    // skeleton.
    EXPECT_THAT(skeletonsFreed, testing::ElementsAre(assets["Assets/UI/Home/hero.json"].get()));
}

TEST_F(UIPackageTest, DamagedDescriptionsAreRefusedWithOneErrorNamingTheAsset) {
    // Each text has one defect: no JSON object, a missing or unfit name, items of the wrong kind,
    // an unknown type, a duplicate, a path that leaves the package folder, or a value out of range
    // or of the wrong type.
    const char* cases[] = {
        "",
        "[]",
        R"({"items": []})",
        R"({"name": "a/b", "items": []})",
        R"({"name": "P", "items": {}})",
        R"({"name": "P", "items": [{"name": "x", "type": "movie"}]})",
        R"({"name": "P", "items": [{"name": "x", "type": "image"}, {"name": "x", "type": "image"}]})",
        R"({"name": "P", "items": [{"name": "x", "type": "image", "file": "../../secret"}]})",
        R"({"name": "P", "items": [{"name": "c", "type": "component", "children": [{"type": "text", "size": 1e9}]}]})",
        R"({"name": "P", "items": [{"name": "c", "type": "component", "children": [{"type": "text", "color": "red"}]}]})",
        R"({"name": "P", "items": [{"name": "c", "type": "component", "width": "wide"}]})",
    };
    for (const char* text : cases) {
        try {
            UIPackage::Parse(text, "Assets/UI/Bad");
            // Reports the accepted text and goes on, so one run shows every case that fails.
            ADD_FAILURE() << "accepted: " << text;
        } catch (const engine::Error& e) {
            EXPECT_THAT(e.what(), testing::StartsWith("UI package 'Assets/UI/Bad': ")) << text;
        }
    }
    // The loader returns null for this path, and that has to surface as an error, not as a null
    // package.
    EXPECT_THROW(UIPackage::AddPackage("Assets/UI/Missing", load), engine::Error);
    // Neither the refused descriptions nor the failed add may leave a package registered.
    EXPECT_TRUE(UIPackage::GetPackages().empty());
}

TEST_F(UIPackageTest, ComponentsNestedInThemselvesStopAtALimit) {
    assets["Assets/UI/Loop.json"] = std::make_unique<engine::TextAsset>(
        "Assets/UI/Loop.json",
        R"({"name": "Loop", "items": [{"name": "c", "type": "component", "children": [{"type": "component", "name": "in", "src": "c"}]}]})");
    UIPackage::AddPackage("Assets/UI/Loop", load);
    auto made = UIPackage::CreateObject("Loop", "c");
    int depth = 0;
    // Follows the first child down until an element has none, counting one level for each step.
    for (engine::ui::Element* e = made.get(); e && e->AsContainer() && e->AsContainer()->GetNumChildren() > 0;
         e = e->AsContainer()->GetChildAt(0))
        ++depth;
    EXPECT_EQ(depth, 16);

    // Ten copies of itself per level would be 10^16 elements: the object stops at 10,000.
    std::string children;
    for (int i = 0; i < 10; ++i) children += std::string(i ? "," : "") + R"({"type": "component", "name": "n", "src": "c"})";
    assets["Assets/UI/Fan.json"] = std::make_unique<engine::TextAsset>(
        "Assets/UI/Fan.json", R"({"name": "Fan", "items": [{"name": "c", "type": "component", "children": [)" + children + "]}]}");
    UIPackage::AddPackage("Assets/UI/Fan", load);
    // A std::function, because the lambda has to call itself by name. It counts the element itself
    // plus everything below it.
    std::function<int(const engine::ui::Element*)> count = [&](const engine::ui::Element* e) {
        int n = 1;
        if (auto* c = const_cast<engine::ui::Element*>(e)->AsContainer())
            for (int i = 0; i < c->GetNumChildren(); ++i) n += count(c->GetChildAt(i));
        return n;
    };
    auto fan = UIPackage::CreateObject("Fan", "c");
    // Only the upper bound is checked, so the test doesn't depend on where exactly building stops.
    EXPECT_LE(count(fan.get()), 10000);
}
