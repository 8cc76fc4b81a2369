/*
 * Covers capturing a camera or the screen into a texture, writing it as a PNG and delivering it as
 * a photo. The fixture sets up a 32 by 16 screen, one red camera and a temporary persistent
 * folder. The platform decides where a photo goes: the persistent folder on a desktop, the device
 * folder plus a media scanner on Android. Tests that switch the platform reset the cached asset
 * paths before saving. A true last argument makes the save destroy the texture whether or not the
 * write works, which the tests observe through a Ref.
 */
#include "VIror/Core/Util/ScreenCapture.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "VIror/Core/AssetManager/AssetPath.h"
#include "common/EngineFixture.h"
#include "common/TempDir.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/LogCapture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/java/JavaBridge.h"
#include "engine/render/Camera.h"
#include "engine/render/Frame.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture2D.h"

using namespace engine;
using VIror::ScreenCapture;

class ScreenCaptureTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Screen::SetResolution(32, 16);
        Application::SetPersistentDataPath(persistent.Str());
        // Paths worked out for an earlier test's persistent folder must not survive, so the cache
        // is cleared after the new folder is set.
        VIror::AssetPath::ResetCache();
        ScreenCapture::SetDeviceStorageFolder("");
        GameObject* go = GameObject::Create("camera");
        camera = go->AddComponent<Camera>();
        // The fixture creates nothing else to draw, so a captured texel is expected to be this
        // red.
        camera->SetBackgroundColor({1, 0, 0, 1});
    }
    void TearDown() override {
        // The scanner registered by the Android test captures a local vector by reference, so it
        // must not stay registered once that test's body has ended.
        java::JavaBridge::UnregisterClass(ScreenCapture::MediaScannerClass);
        EngineTest::TearDown();
        Screen::ResetForTests();
        VIror::AssetPath::ResetCache();
    }
    testing_support::TempDir persistent;
    Camera* camera = nullptr;
};

TEST_F(ScreenCaptureTest, CaptureCameraGivesAScreenSizedTextureAndGivesTheCameraBack) {
    Texture2D* t = ScreenCapture::CaptureCamera(camera);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetWidth(), 32);
    EXPECT_EQ(t->GetHeight(), 16);
    EXPECT_EQ(t->GetFormat(), TextureFormat::RGB24);
    EXPECT_EQ(t->Texels()[0], (Color32{255, 0, 0, 255}));
    EXPECT_EQ(camera->GetTargetTexture(), nullptr);
    EXPECT_EQ(ScreenCapture::CaptureCamera(nullptr), nullptr);
    Texture2D* screen = ScreenCapture::CaptureScreen();
    // With a width of 32, index 31 is the last texel of the first stored row.
    EXPECT_EQ(screen->Texels()[31], (Color32{255, 0, 0, 255}));
    // The Ref turns false once its texture is destroyed, so it can be tested where the raw pointer
    // could no longer be used.
    Ref<Texture2D> held(screen);
    ScreenCapture::Destroy(screen);
    EXPECT_FALSE(held);
}

TEST_F(ScreenCaptureTest, SavePngWritesTheCallersPathAndDestroysAsAsked) {
    Texture2D* t = ScreenCapture::CaptureCamera(camera);
    const std::string path = persistent.Str() + "/shots/a/shot.png";
    EXPECT_TRUE(ScreenCapture::SavePng(t, path, false));
    Frame f;
    const std::string bytes = persistent.Read("shots/a/shot.png");
    ASSERT_TRUE(Frame::DecodePng(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), f));
    EXPECT_EQ(f.width, 32);
    Ref<Texture2D> held(t);
    // A plain file now has the name that the next path uses as a folder, which forces the write to
    // fail.
    persistent.Write("blocked", "x");
    LogCapture log;
    EXPECT_FALSE(ScreenCapture::SavePng(t, persistent.Str() + "/blocked/shot.png", true)) << "a failed write is no success";
    EXPECT_FALSE(held) << "destroyed even when the write fails";
}

TEST_F(ScreenCaptureTest, SaveToPhotoOnADesktopWritesUnderThePersistentFolder) {
    Application::SetPlatform(RuntimePlatform::WindowsPlayer);
    VIror::AssetPath::ResetCache();
    ScreenCapture::SaveToPhoto(ScreenCapture::CaptureCamera(camera), "photo.png", true);
    EXPECT_TRUE(std::filesystem::exists(VIror::AssetPath::PersistentDataPath() + "photo.png"));
}

TEST_F(ScreenCaptureTest, SaveToPhotoOnAndroidUsesTheDeviceFolderAndFallsBackWithoutAScanner) {
    Application::SetPlatform(RuntimePlatform::Android);
    VIror::AssetPath::ResetCache();
    // In this environment the device's storage path is laid out below the persistent folder, so
    // the test can look into it.
    const std::string device = persistent.Str() + "/device/mnt/sdcard/DCIM/Screenshots/";
    ScreenCapture::SaveToPhoto(ScreenCapture::CaptureCamera(camera), "a.png", true);
    EXPECT_TRUE(std::filesystem::exists(device + "a.png"));
    EXPECT_TRUE(std::filesystem::exists(persistent.Path() / "a.png")) << "no scanner class: the fallback runs";

    std::vector<std::string> scanned;
    java::JavaClassDef scanner;
    // Stands in for the Java method and records its first argument, the full path of the saved
    // file.
    scanner.statics["scanFile"] = [&](const std::vector<java::JavaValue>& args) {
        scanned.push_back(std::get<std::string>(args.at(0)));
        return java::JavaValue{};
    };
    java::JavaBridge::RegisterClass(ScreenCapture::MediaScannerClass, scanner);
    Texture2D* t = ScreenCapture::CaptureCamera(camera);
    Ref<Texture2D> held(t);
    ScreenCapture::SaveToPhoto(t, "b.png", true);
    // Asserted because the next line indexes the vector.
    ASSERT_EQ(scanned.size(), 1u);
    EXPECT_EQ(scanned[0], device + "b.png");
    EXPECT_FALSE(std::filesystem::exists(persistent.Path() / "b.png")) << "announced: no fallback copy";
    EXPECT_FALSE(held);
}

TEST_F(ScreenCaptureTest, PhotoNamesThatClimbOutAreRefused) {
    Application::SetPlatform(RuntimePlatform::WindowsPlayer);
    VIror::AssetPath::ResetCache();
    // Covers climbing out, a subfolder, a bare parent, an empty name, a backslash and an absolute
    // path. A refusal still honours the destroy flag, so the texture is not leaked.
    for (const char* name : {"../escape.png", "sub/x.png", "..", "", "a\\b.png", "/abs.png"}) {
        LogCapture log;
        Texture2D* t = ScreenCapture::CaptureCamera(camera);
        Ref<Texture2D> held(t);
        ScreenCapture::SaveToPhoto(t, name, true);
        EXPECT_TRUE(log.Contains("refused the file name")) << name;
        EXPECT_FALSE(held) << name;
    }
    // This is where the first name would have landed if it had been joined to the persistent
    // folder.
    EXPECT_FALSE(std::filesystem::exists(persistent.Path().parent_path() / "escape.png"));
    EXPECT_TRUE(ScreenCapture::IsPlainFileName("shot 1.png"));
}
