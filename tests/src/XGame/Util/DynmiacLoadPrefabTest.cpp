// DynmiacLoadPrefab and RefLoadPrefab: one instance between an enable and the next disable.
#include <gmock/gmock.h>

#include "VIror/Core/AssetManager/AssetManager.h"
#include "XGame/Util/DynmiacLoadPrefab.h"
#include "XGame/Util/RefLoadPrefab.h"
#include "common/EngineFixture.h"
#include "common/MemoryProvider.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/GameObject.h"
#include "engine/scene/DocumentAsset.h"
#include "engine/scene/SceneDocument.h"

using testing_support::MemoryProvider;

namespace {
// The document holds a single object at (1, 2, 0); the y of 2 is what a test later reads back from
// the instance. The caller owns the template.
std::unique_ptr<engine::Template> MakeTemplate(const std::string& path) {
    return std::make_unique<engine::Template>(
        path, engine::SceneDocument::Parse(R"({"objects": [{"name": "Tree", "position": [1, 2, 0]}]})", path));
}
// Counts direct children only, which is enough because an instance is placed right below its
// parent.
size_t Children(engine::GameObject* go) { return go->GetTransform()->GetChildren().size(); }
}  // namespace

// Serves both assets from memory, so a test can decide when a load is answered. Activating the
// holder is what starts the loader.
class DynmiacLoadPrefab : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A fresh manager has no cached handles, so the reference counts of a test start from
        // nothing.
        VIror::AssetManager::DestoryInstance();
        provider = std::make_shared<MemoryProvider>();
        provider->Add("Assets/Prefabs/Tree.prefab", MakeTemplate("Assets/Prefabs/Tree.prefab"));
        provider->Add("Assets/Prefabs/Note.txt", std::make_unique<engine::TextAsset>("Assets/Prefabs/Note.txt", "x"));
        VIror::AssetManager::Instance()->AddAssetProvider(provider, true);
        holder = engine::GameObject::Create("holder");
        // Inactive before the loader is added; otherwise the loader would be enabled while its
        // path is still empty.
        holder->SetActive(false);
        loader = holder->AddComponent<VIror::DynmiacLoadPrefab>();
        loader->_prefabPath = "Assets/Prefabs/Tree.prefab";
    }
    void TearDown() override {
        // The base goes first, so the AssetManager still exists while the engine side is cleaned
        // up.
        EngineTest::TearDown();
        VIror::AssetManager::DestoryInstance();
    }
    // Tells two cases apart: -1 means that the manager has no handle for the path, 0 that the
    // handle is there but nobody claims it.
    int RefCount() {
        auto* h = VIror::AssetManager::Instance()->GetAssetObject(loader ? loader->_prefabPath : "");
        return h ? h->GetRefCount() : -1;
    }
    std::shared_ptr<MemoryProvider> provider;
    engine::GameObject* holder = nullptr;
    VIror::DynmiacLoadPrefab* loader = nullptr;
};

TEST_F(DynmiacLoadPrefab, HoldsOneInstanceAndOneClaimWhileEnabled) {
    holder->SetActive(true);
    // Enabling only starts the load; the instance appears when the answer arrives in a later
    // frame.
    EXPECT_EQ(loader->GetInstance(), nullptr);
    Frames(2);
    engine::GameObject* tree = loader->GetInstance();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->GetTransform()->GetParent(), holder->GetTransform());
    EXPECT_FLOAT_EQ(tree->GetTransform()->GetLocalPosition().y, 2.0f);
    EXPECT_EQ(RefCount(), 1);

    // A Ref tests false once its object is destroyed, which the raw pointer `tree` cannot show.
    engine::Ref<engine::GameObject> first(tree);
    loader->SetEnabled(false);
    Frames(1);
    EXPECT_FALSE(first);
    // The claim is given back but the handle stays known to the manager, hence 0 and not -1.
    EXPECT_EQ(RefCount(), 0);
    EXPECT_FALSE(loader->HoldsClaim());

    loader->SetEnabled(true);  // within the unload delay: answered from the cache
    Frames(2);
    ASSERT_NE(loader->GetInstance(), nullptr);
    EXPECT_NE(loader->GetInstance(), first.Get());
    EXPECT_EQ(Children(holder), 1u);
    EXPECT_EQ(RefCount(), 1);
}

TEST_F(DynmiacLoadPrefab, DisabledOrDestroyedBeforeTheAnswerLeavesNoInstanceAndNoClaim) {
    // The destroying pass has to come second, because the loader is gone after it.
    for (bool destroy : {false, true}) {
        // Holds the answer back until Answer(), so that the loader is disabled or destroyed
        // between request and reply.
        provider->hold = true;
        loader->SetEnabled(true);
        holder->SetActive(true);
        if (destroy) engine::Object::DestroyImmediate(loader);
        else loader->SetEnabled(false);
        provider->Answer();
        Frames(3);
        // After the destroying pass `loader` dangles, so only the holder and the asset handle may
        // be looked at.
        if (!destroy) {
            EXPECT_EQ(loader->GetInstance(), nullptr);
            EXPECT_FALSE(loader->HoldsClaim());
        }
        EXPECT_EQ(Children(holder), 0u) << destroy;
        // Asks by literal path, because RefCount() would read the path from the loader.
        auto* handle = VIror::AssetManager::Instance()->GetAssetObject("Assets/Prefabs/Tree.prefab");
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(handle->GetRefCount(), 0) << destroy;
        // With the holder inactive, SetEnabled(true) at the start of the next pass does not load
        // yet; SetActive(true) does.
        holder->SetActive(false);
    }
}

// The claim belongs to the loaded asset, whatever its type, so it has to be released on disable
// even though no instance was made.
TEST_F(DynmiacLoadPrefab, AnAssetThatIsNotATemplateIsClaimedButNotInstantiated) {
    loader->_prefabPath = "Assets/Prefabs/Note.txt";
    holder->SetActive(true);
    Frames(2);
    EXPECT_EQ(loader->GetInstance(), nullptr);
    EXPECT_TRUE(loader->HoldsClaim());
    loader->SetEnabled(false);
    EXPECT_EQ(RefCount(), 0);

    loader->_prefabPath.clear();  // no path: nothing at all
    loader->SetEnabled(true);
    Frames(2);
    EXPECT_FALSE(loader->HoldsClaim());
}

TEST_F(DynmiacLoadPrefab, TheInstanceGoesUnderTheChosenParent) {
    engine::GameObject* parent = engine::GameObject::Create("parent");
    // Set before the holder is activated. Left unset, the instance goes under the holder, as the
    // first test shows.
    loader->_parent = parent->GetTransform();
    holder->SetActive(true);
    Frames(2);
    ASSERT_NE(loader->GetInstance(), nullptr);
    EXPECT_EQ(loader->GetInstance()->GetTransform()->GetParent(), parent->GetTransform());
}

class RefLoadPrefab : public testing_support::EngineTest {};

// Unlike the loader by path, this one has its template at hand: the instance exists as soon as
// SetEnabled(true) returns, with no frame in between.
TEST_F(RefLoadPrefab, HoldsExactlyOneInstanceBetweenEnableAndDisable) {
    auto tree = MakeTemplate("Assets/Prefabs/Tree.prefab");
    engine::GameObject* holder = engine::GameObject::Create("holder");
    auto* loader = holder->AddComponent<VIror::RefLoadPrefab>();  // no template: nothing
    loader->SetEnabled(false);
    loader->SetEnabled(true);
    EXPECT_EQ(Children(holder), 0u);

    loader->SetEnabled(false);
    // Assigned while the loader is disabled; the next enable picks it up.
    loader->_prefab = tree.get();
    loader->SetEnabled(true);
    ASSERT_NE(loader->GetInstance(), nullptr);
    EXPECT_EQ(Children(holder), 1u);
    loader->SetEnabled(false);
    Frames(1);
    EXPECT_EQ(Children(holder), 0u);
    // Within one frame this makes an instance, gives it up and makes another. The first is gone
    // once the frame has ended, so one child remains and not two.
    loader->SetEnabled(true);
    loader->SetEnabled(false);
    loader->SetEnabled(true);
    Frames(1);
    EXPECT_EQ(Children(holder), 1u);
}
