/*
 * Checks how the asset folders are worked out from the platform and paths that Application holds.
 * A path stays fixed once it has been read, so the fixture clears both Application and the path
 * cache around each test, and a test sets its inputs before its first read.
 */
#include "VIror/Core/AssetManager/AssetPath.h"

#include <gmock/gmock.h>

#include "engine/core/Application.h"

using engine::Application, engine::RuntimePlatform;

class AssetPath : public ::testing::Test {
protected:
    void SetUp() override {
        Application::ResetForTests();
        VIror::AssetPath::ResetCache();
    }
    void TearDown() override {
        Application::ResetForTests();
        VIror::AssetPath::ResetCache();
    }
};

TEST_F(AssetPath, ProjectPathDropsOnlyATrailingAssetsFolder) {
    struct Case {
        const char* dataPath;
        const char* project;
    };
    // "/x/proj/Assets" loses its last folder, while "/x/GameAssets" merely ends in the same
    // letters, so it is kept whole and gains only the closing slash.
    const Case cases[] = {
        {"/x/proj/Assets", "/x/proj/"},
        {"/x/MyAssetsGame/Assets", "/x/MyAssetsGame/"},
        {"/x/Assets/game", "/x/Assets/game/"},
        {"/x/GameAssets", "/x/GameAssets/"},
        {"/Assets", "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dataPath);
        // A path read for the previous case would otherwise still be held when the data path
        // changes.
        VIror::AssetPath::ResetCache();
        Application::SetDataPath(c.dataPath);
        EXPECT_EQ(VIror::AssetPath::ProjectPath(), c.project);
    }
}

TEST_F(AssetPath, DesktopPlayersKeepTheirDataUnderTheProjectFolder) {
    Application::SetPlatform(RuntimePlatform::WindowsPlayer);
    Application::SetDataPath("/games/city/Assets");
    // Set so that a wrong choice of root would show: here the root comes from the data path
    // instead.
    Application::SetPersistentDataPath("/ignored");
    EXPECT_EQ(VIror::AssetPath::PersistentDataPath(), "/games/city/PersistenData/");
    EXPECT_EQ(VIror::AssetPath::UpdatePath(), "/games/city/PersistenData/update/");
    EXPECT_EQ(VIror::AssetPath::RawPath(), "/games/city/PersistenData/raw/");
    EXPECT_EQ(VIror::AssetPath::TempPath(), "/games/city/PersistenData/temp/");
    EXPECT_FALSE(VIror::AssetPath::RawPathEnable());
}

TEST_F(AssetPath, PhonesUseThePersistentFolderAndPathsStayFixedAfterTheFirstRead) {
    Application::SetPlatform(RuntimePlatform::Android);
    Application::SetPersistentDataPath("/data/app/files");
    Application::SetStreamingAssetsPath("/apk/assets");
    EXPECT_EQ(VIror::AssetPath::TempPath(), "/data/app/files/temp/");
    EXPECT_EQ(VIror::AssetPath::StreamingAssetsPath(), "/apk/assets/");
    EXPECT_TRUE(VIror::AssetPath::RawPathEnable());
    // TempPath above has already fixed the persistent root, so this change must not show.
    Application::SetPersistentDataPath("/elsewhere");
    EXPECT_EQ(VIror::AssetPath::PersistentDataPath(), "/data/app/files/");
    EXPECT_EQ(VIror::AssetPath::RawEditorPath, "Assets/Res/raw/");
}
