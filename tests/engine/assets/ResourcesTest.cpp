/*
 * Exercises loading by extensionless path from a temporary package folder that the fixture fills
 * before each test. Loaded assets are kept, so repeated calls give the same object until it is
 * unloaded or swept. Failure shows as a null result, and the captured log tells a quiet miss from
 * a refused path or an unreadable file.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/EngineFixture.h"
#include "common/TempDir.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleRequest.h"
#include "engine/assets/Resources.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/LogCapture.h"

using engine::Asset;
using engine::AssetType;
using engine::Ref;
using engine::TextAsset;
using Store = engine::Resources;

// Inside these tests the plain name Resources means this fixture, so the loader is reached through
// the Store alias.
class Resources : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // This is the package root, not its Resources folder, so a file can exist beside that
        // folder and still be out of bounds for Load.
        engine::Application::SetStreamingAssetsPath(package.Str());
        package.Write("Resources/ResourceFileList.txt", "LuaMain\nui/conf\n");
        package.Write("Resources/RawFileList.txt", "raw/a.bin\r\n");
        package.Write("Resources/ui/conf.json", "{\"a\": 1}");
        package.Write("Resources/icon.png", "png bytes");
        package.Write("Resources/icon.txt", "icon text");
    }
    testing_support::TempDir package;
};

TEST_F(Resources, LoadsTextResourcesByPathWithoutExtension) {
    TextAsset* list = Store::Load<TextAsset>("ResourceFileList");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetText(), "LuaMain\nui/conf\n");
    EXPECT_EQ(list->GetAssetPath(), "ResourceFileList");
    EXPECT_EQ(Store::Load("ResourceFileList"), list) << "same object each time";
    ASSERT_NE(Store::Load<TextAsset>("RawFileList"), nullptr);
    EXPECT_EQ(Store::Load<TextAsset>("RawFileList")->GetBytes(), "raw/a.bin\r\n");
    ASSERT_NE(Store::Load<TextAsset>("ui/conf"), nullptr);
    EXPECT_EQ(Store::Load<TextAsset>("ui/conf")->GetText(), "{\"a\": 1}");
}

TEST_F(Resources, TheAskedForKindChoosesAmongFilesOfOneName) {
    EXPECT_EQ(Store::Load<TextAsset>("icon")->GetText(), "icon text");
    EXPECT_EQ(Store::Load("icon", AssetType::Text), Store::Load<TextAsset>("icon"));
    // Two files answer to "icon". Asking for a texture must pick icon.png, whose bytes are no
    // image, and the log line shows that the null came from decoding it rather than from a miss.
    engine::LogCapture log;
    EXPECT_EQ(Store::Load("icon", AssetType::Texture), nullptr) << "the icon file's bytes are no image";
    EXPECT_TRUE(log.Contains("not a readable image"));
}

TEST_F(Resources, MissingAnswersNullQuietlyAndEscapingPathsAreRefused) {
    {
        engine::LogCapture log;
        EXPECT_EQ(Store::Load("Nothing"), nullptr);
        EXPECT_EQ(Store::Load("no/such/folder"), nullptr);
        EXPECT_EQ(log.Count(engine::LogType::Error), 0u);
    }
    package.Write("outside.txt", "secret");
    // With outside.txt in place, "../outside" would reach a real file if it were followed. Each of
    // these paths must log a refusal, unlike a path that is merely missing.
    for (const std::string path : {"../outside", "/etc/passwd", "ui/../../outside", "ui//conf", "", "a\\b", "C:/x"}) {
        engine::LogCapture log;
        EXPECT_EQ(Store::Load(path), nullptr) << path;
        EXPECT_TRUE(log.Contains("refused path")) << path;
    }
}

TEST_F(Resources, LoadAsyncIsDoneInTheNextFrame) {
    auto request = Store::LoadAsync("ResourceFileList");
    EXPECT_FALSE(request->IsDone());
    Frames(1);
    ASSERT_TRUE(request->IsDone());
    EXPECT_EQ(request->GetAsset(), Store::Load("ResourceFileList"));
    // Asking for the asset before a frame has passed gives the loaded object at once instead of
    // null.
    auto early = Store::LoadAsync("ui/conf", AssetType::Text);
    EXPECT_EQ(early->GetAsset(), Store::Load("ui/conf"));
    EXPECT_EQ(Store::LoadAsync("Nothing")->GetAsset(), nullptr);
}

TEST_F(Resources, UnloadAssetAndTheSweepFreeResources) {
    // A Ref turns empty when its object is destroyed and does not count as a user, so it can watch
    // an unload without preventing it.
    Ref<Asset> list(Store::Load("ResourceFileList"));
    Store::UnloadAsset(list.Get());
    EXPECT_FALSE(list);
    Asset* again = Store::Load("ResourceFileList");
    ASSERT_NE(again, nullptr);

    Ref<Asset> unused(again);
    Ref<Asset> used(Store::Load("ui/conf"));
    // The added user is what makes the sweep spare ui/conf, while the other asset, held by a Ref
    // alone, is freed.
    used->AddUser();
    Store::UnloadUnusedAssets();
    EXPECT_FALSE(unused);
    EXPECT_TRUE(used);
    Store::UnloadAsset(nullptr);  // harmless
}
