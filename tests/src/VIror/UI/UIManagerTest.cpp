/*
 * Checks text measuring, the UI manager, the scene UI component and the image loader against an
 * engine whose assets come from memory. The shared fixture drops the stage, scheduler and asset
 * manager singletons around a test and gives a fresh asset manager one small package and a few
 * textures. Tests then create the UI manager, load the package through it and follow objects,
 * cameras and textures on the stage. Asset reference counts show who still holds a texture; some
 * fall only once a frame has run, so the order of requests, answers and frames matters.
 */
#include <gmock/gmock.h>

#include <algorithm>
#include <map>
#include <memory>

#include "VIror/Base/Scheduler.h"
#include "VIror/Core/AssetManager/AssetManager.h"
#include "VIror/Scene/SceneContext.h"
#include "VIror/UI/FontUtil.h"
#include "VIror/UI/UIComponent.h"
#include "VIror/UI/UIManager.h"
#include "VIror/UI/XGLoader.h"
#include "common/EngineFixture.h"
#include "common/MemoryProvider.h"
#include "engine/assets/TextAsset.h"
#include "engine/base/Error.h"
#include "engine/core/GameObject.h"
#include "engine/core/LogCapture.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/FontManager.h"
#include "engine/ui/Stage.h"
#include "engine/ui/UIObjectFactory.h"

using engine::ui::Stage;
using VIror::UIManager;

namespace {
// Glyph widths from a table; characters not in it are missing.
class TableFont : public engine::ui::BaseFont {
public:
    TableFont(std::string name, std::map<char32_t, float> widths) : BaseFont(std::move(name)), m_widths(std::move(widths)) {}
    void SetFormat(const engine::ui::TextFormat&, float scale) override { scaleSeen = scale; }
    void PrepareCharacters(std::string_view) override {}
    // A missing character gives width 0 and false, while a listed one of width 0 gives true, so a
    // caller can tell 'z' in the test below from a tab, which has no entry.
    bool GetGlyphWidth(char32_t ch, float& width) override {
        auto it = m_widths.find(ch);
        width = it == m_widths.end() ? 0 : it->second;
        return it != m_widths.end();
    }
    float scaleSeen = 0;

private:
    std::map<char32_t, float> m_widths;
};

const char* kPackage = R"({"name": "Home", "items": [
  {"name": "bg", "type": "image"},
  {"name": "label", "type": "component", "children": [{"type": "text", "name": "t", "text": "x"}]}
]})";
}  // namespace

class UIManagerTest : public testing_support::EngineTest {
protected:
    // Shared with the asset manager, and kept here so that a test can hold back and reorder its
    // answers.
    std::shared_ptr<testing_support::MemoryProvider> provider = std::make_shared<testing_support::MemoryProvider>();
    // The old singletons must go before the provider is added: registering first would attach it
    // to a manager that Reset then destroys.
    void SetUp() override {
        EngineTest::SetUp();
        Reset();
        VIror::SceneContext::ResetForTests();
        VIror::AssetManager::Instance()->AddAssetProvider(provider, true);
        provider->Add("Assets/UI/Home.json", std::make_unique<engine::TextAsset>("Assets/UI/Home.json", kPackage));
        provider->Add("Assets/UI/Home/bg.png", std::make_unique<engine::Texture2D>(4, 4));
        provider->Add("Assets/Art/photo.png", std::make_unique<engine::Texture2D>(2, 2));
        provider->Add("Assets/Art/other.png", std::make_unique<engine::Texture2D>(2, 2));
    }
    // Packages are removed first, while the engine and the asset manager that counts their
    // textures still exist. The loader extension is static state of the factory, so it is cleared
    // here to keep it from reaching the next test.
    void TearDown() override {
        engine::ui::UIPackage::RemoveAllPackages();
        engine::Engine::Shutdown();
        Reset();
        VIror::SceneContext::ResetForTests();
        engine::ui::UIObjectFactory::SetLoaderExtension(nullptr);
        EngineTest::TearDown();
    }
    static void Reset() {
        Stage::Reset();
        VIror::Scheduler::DestoryInstance();
        VIror::AssetManager::DestoryInstance();
    }
    // The record outlives its last reference, so tests can still read a count of 0 through it.
    static VIror::AssetObject* Handle(const std::string& key) { return VIror::AssetManager::Instance()->GetAssetObject(key); }
    // The tag is what makes this the scene's camera, so call this before invoking OnSceneActive;
    // the stage camera is stacked during that call.
    static engine::Camera* MainCamera(const char* name) {
        auto* go = engine::GameObject::Create(name);
        go->SetTag("MainCamera");
        return go->AddComponent<engine::Camera>();
    }
};
class UIComponentTest : public UIManagerTest {};
class XGLoaderTest : public UIManagerTest {};

TEST(FontUtil, SumsGlyphsWithSpacingBetweenAndRoundsHalvesToEven) {
    auto font = std::make_shared<TableFont>(
        "Table", std::map<char32_t, float>{{U'a', 10}, {U'b', 11}, {U' ', 5}, {U'h', 10.5f}, {U'k', 11.5f}, {U'z', 0},
                                           {U'\u00e9', 7}});
    engine::ui::FontManager::RegisterFont(font);
    // "ab" is 10 + 2 + 11 = 23. The tab's 20 equals four spaces of 5, with no spacing added. 10.5
    // goes down to 10 and 11.5 up to 12, each to its even neighbour. "za" stays 10 because a
    // zero-width glyph brings no spacing, and the two bytes of the last case are one character: 10
    // + 1 + 7 = 18.
    struct Case {
        const char* text;
        int spacing;
        float width;
    } cases[] = {
        {"ab", 2, 23}, {"\t", 2, 20}, {"h", 0, 10}, {"k", 0, 12}, {"za", 2, 10}, {"", 2, 0}, {"a\xc3\xa9", 1, 18},
    };
    for (const auto& c : cases) {
        engine::ui::TextFormat f;
        f.font = "Table";
        f.letterSpacing = c.spacing;
        EXPECT_FLOAT_EQ(VIror::FontUtil::GetTextWidth(c.text, f), c.width) << c.text;
    }
    EXPECT_FLOAT_EQ(font->scaleSeen, 1);
    // The font registry is static, so the table font is taken out before the fallback is measured.
    engine::ui::FontManager::UnregisterFont("Table");
    // The system font measures too.
    engine::ui::TextFormat plain;
    EXPECT_GT(VIror::FontUtil::GetTextWidth("Hello", plain), 0);
}

TEST_F(UIManagerTest, AliasesAndImageSetRecords) {
    UIManager* ui = UIManager::Instance();
    // An unknown alias comes back unchanged, which lets a plain path or name pass through the same
    // lookup.
    EXPECT_EQ(ui->GetImagePath("hero"), "hero");
    ui->AddImagePath("hero", "Assets/Art/hero.png");
    // Adding an alias again replaces its path.
    ui->AddImagePath("hero", "Assets/Art/hero2.png");
    EXPECT_EQ(ui->GetImagePath("hero"), "Assets/Art/hero2.png");
    EXPECT_EQ(ui->GetImageSetInfo("p"), nullptr);
    ui->AddImageSetInfo("p", std::make_shared<UIManager::ImageSetInfo>(3, 4));
    EXPECT_EQ(ui->GetImageSetInfo("p")->sourceHeight, 4);
}

TEST_F(UIManagerTest, PathsToChildrenAndBack) {
    UIManager* ui = UIManager::Instance();
    engine::ui::Container* root = Stage::Instance()->GetRoot();
    auto* a = root->Add<engine::ui::Container>("a");
    auto* b = a->Add<engine::ui::Container>("b");
    auto* leaf = b->Add<engine::ui::Element>("leaf");
    // The stage root itself is left out of the path, so the result can be fed back to
    // GetChildByPath with a null start, which means the root.
    EXPECT_EQ(ui->GetPathByChild(leaf), "a/b/leaf");
    EXPECT_EQ(ui->GetChildByPath("a/b/leaf", nullptr), leaf);
    EXPECT_EQ(ui->GetChildByPath("b/leaf", a), leaf);
    EXPECT_EQ(ui->GetChildByPath("a/x/leaf", nullptr), nullptr);
    EXPECT_EQ(ui->GetChildByPath("a//leaf", nullptr), nullptr);  // empty parts are names too
    try {
        // A name that isn't found gives null, but going below an element that is no container
        // throws. The try block is used so that the message can be checked too.
        ui->GetChildByPath("a/b/leaf/deeper", nullptr);
        ADD_FAILURE() << "no error";
    } catch (const engine::Error& e) {
        EXPECT_THAT(e.what(), testing::HasSubstr("invalid cast"));
    }
    // Without the stage root above it, the topmost ancestor's name becomes part of the path.
    engine::ui::Container loose("top");
    auto* inner = loose.Add<engine::ui::Element>("in");
    EXPECT_EQ(ui->GetPathByChild(inner), "top/in");
}

TEST_F(UIManagerTest, PackageResourcesAreHeldExactlyWhileTheToolkitKeepsThem) {
    UIManager* ui = UIManager::Instance();
    engine::LogCapture log;
    engine::ui::UIPackage* pkg = ui->AddPackage("Assets/UI/Home");
    ASSERT_NE(pkg, nullptr);
    // Asking for the texture is what loads the image; adding the package alone leaves that to
    // first use.
    pkg->GetItemTexture(*pkg->GetItemByName("bg"));
    // Nothing of the folder was loaded before: logged, loaded all the same.
    EXPECT_TRUE(log.Contains("UIManager.OnLoadResource AssetLoadAsync is not loaded!!!   Assets/UI/Home.json"));
    EXPECT_EQ(pkg->GetItemByName("bg")->destroyMethod, engine::ui::DestroyMethod::Custom);
    Frames(1);  // the temporary references go
    EXPECT_EQ(Handle("Assets/UI/Home/bg.png")->GetRefCount(), 1);
    EXPECT_EQ(Handle("Assets/UI/Home.json")->GetRefCount(), 0);  // text is not retained
    ui->RemovePackage("Assets/UI/Home");  // by id
    EXPECT_EQ(Handle("Assets/UI/Home/bg.png")->GetRefCount(), 0);
    UIManager::OnDestroySkeleton(nullptr);  // ignored
}

TEST_F(UIManagerTest, StageCameraStacksOnTheLastActivatedSceneCamera) {
    UIManager::Instance();
    engine::Camera* stageCam = Stage::Instance()->GetCamera();
    engine::Camera* first = MainCamera("first");
    VIror::SceneContext::OnSceneActive.Invoke();
    EXPECT_TRUE(first->StackContains(stageCam));
    EXPECT_EQ(stageCam->GetRenderType(), engine::CameraRenderType::Overlay);
    EXPECT_EQ(first->GetBackgroundColor(), (engine::Color{0, 0, 0, 1}));
    // Untagging the first camera leaves the second as the one tagged main camera, so the next
    // activation must move the stage camera over rather than stack it twice.
    first->GetGameObject()->SetTag("Untagged");
    engine::Camera* second = MainCamera("second");
    VIror::SceneContext::OnSceneActive.Invoke();
    EXPECT_FALSE(first->StackContains(stageCam));
    EXPECT_TRUE(second->StackContains(stageCam));
    // The remembered camera is destroyed and no camera is left: stacked on nothing, no error.
    engine::Object::DestroyImmediate(second->GetGameObject());
    VIror::SceneContext::OnSceneActive.Invoke();
    EXPECT_EQ(UIManager::Instance()->GetSceneCamera(), nullptr);
}

TEST_F(UIComponentTest, ContainerLeavesTheStageWithItsLastObjectAndReturnsInPanelOrder) {
    UIManager* ui = UIManager::Instance();
    ui->AddPackage("Assets/UI/Home");
    Stage* stage = Stage::Instance();
    auto* front = engine::GameObject::Create("front")->AddComponent<VIror::UIComponent>();
    // The higher order goes to the component created and connected first, so creation order alone
    // would fail the check below.
    front->GetContainer()->sortingOrder = 5;
    auto* back = engine::GameObject::Create("back")->AddComponent<VIror::UIComponent>();
    engine::ui::Element* a = ui->CreateObject("Home", "label");
    engine::ui::Element* b = ui->CreateObject("Home", "label");
    front->Connect(a);
    back->Connect(b);
    // The stage's own root is the third child, next to the two containers.
    ASSERT_EQ(stage->GetNumChildren(), 3);
    EXPECT_EQ(stage->GetChildAt(1), back->GetContainer());  // order 0 before order 5
    front->Disconnect(a);
    EXPECT_EQ(front->GetContainer()->GetParent(), nullptr);
    EXPECT_EQ(stage->GetNumChildren(), 2);
    EXPECT_FALSE(a->IsDestroyed());  // kept by the stage, not disposed
    front->Connect(a);
    EXPECT_EQ(stage->GetChildAt(2), front->GetContainer());
    EXPECT_EQ(a->GetParent(), front->GetInnerComponent());

    // Destroying just the component takes its container off the stage, yet the connected object
    // survives, as it does after Disconnect.
    engine::Object::DestroyImmediate(front);
    EXPECT_FALSE(a->IsDestroyed());
    EXPECT_EQ(stage->GetNumChildren(), 2);
    front = nullptr;
    auto* late = engine::GameObject::Create("late")->AddComponent<VIror::UIComponent>();
    late->OnDestroy();  // as at destruction
    late->Connect(b);   // nothing happens after destruction
    EXPECT_EQ(late->GetContainer(), nullptr);
    EXPECT_EQ(b->GetParent(), back->GetInnerComponent());
}

TEST_F(UIComponentTest, RaycastModeTellsThePointerOverUiByTheColliderOfItsObject) {
    // Input first: its reset also drops the stage's pointer query.
    auto input = std::make_shared<engine::ScriptedInput>();
    engine::Input::ResetForTests();
    engine::Input::SetTouchSupported(false);
    engine::Input::SetMousePresent(true);
    engine::Input::SetSource(input);
    UIManager* ui = UIManager::Instance();
    ui->AddPackage("Assets/UI/Home");
    engine::Camera* scene = MainCamera("main");
    VIror::SceneContext::OnSceneActive.Invoke();  // the stage camera stacks on it
    auto* go = engine::GameObject::Create("sign");
    go->GetTransform()->SetPosition({5, 3, 0});
    auto* comp = go->AddComponent<VIror::UIComponent>();
    comp->hitTestMode = engine::ui::HitTestMode::Raycast;
    comp->Connect(ui->CreateObject("Home", "label"));
    ASSERT_NE(go->GetComponent<engine::BoxCollider2D>(), nullptr);

    // Turns a world point into a pointer position through the scene camera. Input::Update must run
    // before the query so that the scripted move is taken in.
    auto overAt = [&](engine::Vector3 world) {
        const engine::Vector3 s = scene->WorldToScreenPoint(world);
        input->Move(0, {s.x, s.y});
        engine::Input::Update();
        return engine::Input::IsPointerOverUI();
    };
    EXPECT_TRUE(overAt({5.25f, 2.75f, 0}));  // inside the unit box around the object
    // The box spans 4.5 to 5.5 in x, so 6.0 lies half a unit past its edge.
    EXPECT_FALSE(overAt({6.0f, 3.0f, 0}));
    go->SetActive(false);
    // The centre would hit if the object were active, so the miss comes from deactivation alone.
    EXPECT_FALSE(overAt({5.0f, 3.0f, 0}));
    engine::Input::ResetForTests();
}

TEST_F(XGLoaderTest, LoaderResolvesPackageItemsThenAliasesAndDropsStaleImages) {
    UIManager* ui = UIManager::Instance();
    ui->AddPackage("Assets/UI/Home");
    ui->AddImagePath("photo", "Assets/Art/photo.png");
    ui->AddImagePath("other", "Assets/Art/other.png");
    auto owned = engine::ui::UIObjectFactory::NewLoader();
    auto* loader = dynamic_cast<VIror::XGLoader*>(owned.get());
    ASSERT_NE(loader, nullptr);
    int loaded = 0;
    // Counting starts before the package item is set, so the single notice expected later also
    // shows that bg raised none.
    loader->GetTextureLoaded()->Add([&](engine::ui::EventContext&) { ++loaded; });

    loader->SetUrl("bg");  // an item of a loaded package
    EXPECT_EQ(loader->mUrlCacheMap["bg"], "ui://Home/bg");
    ASSERT_NE(loader->GetTexture(), nullptr);

    // From here on requests wait in the provider until Answer is called, including the one for the
    // missing image at the end.
    provider->hold = true;
    loader->SetUrl("photo");
    loader->SetUrl("other");  // before the photo arrives
    std::reverse(provider->held.begin(), provider->held.end());  // and the photo comes in last
    provider->Answer();
    Frames(3);
    EXPECT_EQ(loaded, 1);
    ASSERT_NE(loader->GetTexture(), nullptr);
    EXPECT_EQ(loader->GetTexture()->GetNativeTexture(), Handle("Assets/Art/other.png")->GetAsset());
    EXPECT_EQ(Handle("Assets/Art/photo.png")->GetRefCount(), 0);  // the stale one claims nothing
    EXPECT_EQ(Handle("Assets/Art/other.png")->GetRefCount(), 1);
    // An empty url lets go of the current texture, which returns its reference.
    loader->SetUrl("");
    EXPECT_EQ(Handle("Assets/Art/other.png")->GetRefCount(), 0);

    engine::LogCapture log;
    // With no package item and no alias, the name itself is requested as a path, and the log
    // reports that name.
    loader->SetUrl("missing");
    provider->Answer();
    Frames(2);
    EXPECT_TRUE(loader->IsFailed());
    EXPECT_TRUE(log.Contains("OnAssetsLoad type is Not Sprite Name:missing"));
}
