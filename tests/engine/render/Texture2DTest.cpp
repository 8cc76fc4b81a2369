/*
 * Takes a texture from edit to use: SetPixel changes a staging copy, Apply publishes it as the
 * texels, and PNG files or scripts carry the pixels further. Texture rows count from the bottom
 * and Frame rows from the top, so some checks look at one pixel from both sides. The texture
 * memory counters are static and shared, so they are compared with figures taken beforehand. The
 * headless surface writes into a temporary folder, and the script test shuts the engine down
 * before and after itself because it has no fixture to do so.
 */
#include "engine/render/Texture2D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "common/EngineFixture.h"
#include "common/TempDir.h"
#include "engine/core/Debug.h"
#include "engine/core/LogCapture.h"
#include "engine/base/Error.h"
#include "engine/lua/LuaEnv.h"
#include "engine/render/Frame.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/HeadlessSurface.h"
#include "engine/render/Sprite.h"

using namespace engine;

TEST(Texture2D, PixelsWrittenByCodeReachTheRendererOnApply) {
    Texture2D t(3, 2);
    EXPECT_TRUE(t.IsReadable());
    t.SetPixel(2, 1, {1, 0, 0, 1});
    t.SetPixel(9, 9, {1, 1, 1, 1});  // outside: ignored
    // Texels are stored row by row from the bottom, so pixel (2, 1) of a texture 3 wide is at 1 *
    // 3 + 2 = 5.
    EXPECT_EQ(t.Texels()[5], (Color32{0, 0, 0, 0})) << "not applied yet";
    t.Apply();
    EXPECT_EQ(t.Texels()[5], (Color32{255, 0, 0, 255}));
    EXPECT_EQ(t.GetPixel(2, 1), Color(1, 0, 0, 1));
    // The second argument gives up the staging copy. From here GetPixel and SetPixel throw, while
    // Texels still answers.
    t.Apply(false, true);
    EXPECT_FALSE(t.IsReadable());
    EXPECT_THROW(t.GetPixel(0, 0), Error);
    EXPECT_THROW(t.SetPixel(0, 0, {}), Error);
    EXPECT_EQ(t.Texels()[5], (Color32{255, 0, 0, 255})) << "the applied pixels stay";
    // A 2 by 2 texture takes four pixels; an array of three is refused, not applied in part.
    EXPECT_THROW(Texture2D(2, 2).SetPixels32(std::vector<Color32>(3)), Error);
}

TEST(Texture2D, PngRoundTripKeepsRowsTheRightWayUp) {
    Texture2D t(2, 2);
    t.SetPixel(0, 1, {0, 0, 1, 1});  // top-left
    // Alpha 0.5 is 127.5 of 255 and rounds up, hence the 128 expected after the round trip.
    t.SetPixel(1, 0, {0, 1, 0, 0.5f});
    t.Apply();
    const auto png = t.EncodeToPNG();
    auto back = Texture2D::FromPng(png, "Assets/t.png");
    ASSERT_EQ(back->GetWidth(), 2);
    EXPECT_EQ(back->GetAssetPath(), "Assets/t.png");
    // Index 2 is 1 * 2 + 0, the left pixel of the upper row; index 1 below is the right pixel of
    // the bottom row.
    EXPECT_EQ(back->Texels()[2], (Color32{0, 0, 255, 255}));
    EXPECT_EQ(back->Texels()[1], (Color32{0, 255, 0, 128}));
    Frame f;
    ASSERT_TRUE(Frame::DecodePng(png, f));
    // Byte 2 of a row is the blue of its first pixel, so 255 here is the blue set at the top left.
    EXPECT_EQ(f.Row(0)[2], 255) << "the file's first row is the texture's top row";
}

TEST(Texture2D, DamagedBytesAreRefusedWithOneError) {
    Texture2D t(2, 2);
    Texture2D ok(1, 1);
    ok.SetPixel(0, 0, {1, 1, 1, 1});
    ok.Apply();
    auto png = ok.EncodeToPNG();
    // Three ways to be damaged: no bytes at all, too few for a PNG signature, and a valid file cut
    // in half.
    const std::vector<std::vector<std::uint8_t>> damaged = {
        {}, {1, 2, 3}, std::vector<std::uint8_t>(png.begin(), png.begin() + static_cast<long>(png.size() / 2))};
    for (const auto& bytes : damaged) {
        EXPECT_FALSE(t.LoadImage(bytes));
        EXPECT_EQ(t.GetWidth(), 2) << "left unchanged";
        try {
            Texture2D::FromPng(bytes, "Assets/bad.png");
            ADD_FAILURE() << "damaged bytes loaded";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find("texture 'Assets/bad.png': not a readable image"), std::string::npos);
        }
    }
    // A header claiming a huge image is refused before any decoding.
    png[16] = 0x7f;
    // Byte 16 is the high byte of the PNG header's width, so the file now claims 0x7f000001, over
    // two billion pixels, across.
    EXPECT_FALSE(t.LoadImage(png));
}

TEST(Texture2D, MemoryFiguresFollowLiveTextures) {
    // Other textures may be alive already, so the checks below compare differences from these
    // figures, not absolute sizes.
    const long long before = Texture2D::GetCurrentTextureMemory();
    const long long totalBefore = Texture2D::GetTotalTextureMemory();
    const int count = Texture2D::GetTextureCount();
    {
        Texture2D t(16, 8);
        // Four bytes a pixel: 16 * 8 * 4 = 512 for the applied pixels. The total rises by 1024
        // while the staging copy exists.
        EXPECT_EQ(Texture2D::GetCurrentTextureMemory(), before + 16 * 8 * 4);
        EXPECT_EQ(Texture2D::GetDesiredTextureMemory(), Texture2D::GetCurrentTextureMemory());
        // A readable texture also holds its staging copy; dropping it leaves only the applied pixels.
        EXPECT_EQ(Texture2D::GetTotalTextureMemory(), totalBefore + 2 * 16 * 8 * 4);
        EXPECT_EQ(Texture2D::GetTextureCount(), count + 1);
        t.Apply(false, true);
        EXPECT_EQ(Texture2D::GetTotalTextureMemory(), totalBefore + 16 * 8 * 4);
        EXPECT_EQ(Texture2D::GetCurrentTextureMemory(), before + 16 * 8 * 4);
    }
    EXPECT_EQ(Texture2D::GetCurrentTextureMemory(), before);
    EXPECT_EQ(Texture2D::GetTotalTextureMemory(), totalBefore);
    EXPECT_EQ(Texture2D::GetWhiteTexture()->Texels()[0], (Color32{255, 255, 255, 255}));
}

TEST(Texture2D, SpriteGeometryCoversItsRectangleAroundThePivot) {
    Texture2D t(8, 4);
    // Four pixels to a unit make the 4 by 4 rectangle one unit square. The pivot is 0.25 * 4 = 1
    // pixel from its left edge, so x runs from -0.25 to 0.75 and y from 0 to 1.
    Sprite s("s", Rect{2, 0, 4, 4}, Vector2{0.25f, 0}, 4.0f);
    s.SetTexture(&t);
    ASSERT_EQ(s.GetVertices().size(), 4u);
    EXPECT_EQ(s.GetVertices()[0], Vector2(-0.25f, 1.0f));
    EXPECT_EQ(s.GetVertices()[3], Vector2(0.75f, 0.0f));
    // UVs are fractions of the whole texture: 2 / 8 = 0.25 to 6 / 8 = 0.75 across, and the full
    // height of 4.
    EXPECT_EQ(s.GetUV()[0], Vector2(0.25f, 1.0f));
    EXPECT_EQ(s.GetUV()[3], Vector2(0.75f, 0.0f));
    EXPECT_EQ(s.GetTriangles(), (std::vector<std::uint16_t>{0, 1, 3, 0, 3, 2}));
    EXPECT_EQ(s.GetPivotPixels(), Vector2(1, 0));
}

TEST(HeadlessSurface, WritesEveryNthFrameAndReportsFailures) {
    testing_support::TempDir dir;
    Frame f;
    f.Resize(4, 2);
    HeadlessSurface surface(dir.Str() + "/frames", 3);
    // With an interval of 3, frames 3 and 6 of the seven are written, and the frame number is
    // padded to six digits in the file name.
    for (int n = 1; n <= 7; ++n) surface.Present(f, n);
    EXPECT_EQ(surface.GetWrittenCount(), 2);
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "frames" / "frame_000003.png"));
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "frames" / "frame_000006.png"));
    EXPECT_EQ(surface.GetLastFrame().width, 4);

    // A plain file takes the folder's name, so no frame can be written below it. Present must log
    // this and leave the count at 0, not throw.
    dir.Write("blocked", "a file where the folder should be");
    engine::LogCapture log;
    HeadlessSurface blocked(dir.Str() + "/blocked", 1);
    blocked.Present(f, 1);
    EXPECT_EQ(blocked.GetWrittenCount(), 0);
    EXPECT_TRUE(log.Contains("capture: could not write " + dir.Str() + "/blocked/frame_000001.png"));
}

// The script forms: a texture made by a script (size and format) reads the active render target's
// rectangle, top row of the frame onto the texture's top row, and publishes it on Apply.
TEST(Texture2D, ScriptsMakeATextureAndReadTheActiveTargetIntoIt) {
    engine::Engine::Shutdown();
    RenderTexture* target = RenderTexture::GetTemporary(4, 2, 0);
    Frame& frame = target->GetFrame();
    frame.Resize(4, 2);
    std::fill(frame.rgba.begin(), frame.rgba.end(), std::uint8_t{0});
    for (int x = 0; x < 4; ++x) {
        // Four bytes a pixel: column x starts at x * 4, red first and alpha last.
        frame.Row(0)[x * 4] = 255;  // the frame's top row red
        frame.Row(0)[x * 4 + 3] = 255;
    }
    // ReadPixels takes its pixels from the active target, so this must come before the script
    // runs.
    RenderTexture::SetActive(target);
    lua::LuaEnv env;
    // Texture row 1 is the top one and must come out red, row 0 black. The last line asks for a
    // width of 0 and gets 1.
    env.DoString(R"(
        local t = engine.Texture2D(4, 2, engine.TextureFormat.RGB24, false)
        size = t.width .. "x" .. t.height
        read = t:ReadPixels(engine.Rect(0, 0, 4, 2), 0, 0)
        t:Apply()
        top = t:GetPixel(1, 1).r
        bottom = t:GetPixel(1, 0).r
        engine.Object.Destroy(t)
        clamped = engine.Texture2D(0, 99999).width
    )", "texture");
    EXPECT_EQ(env.GetGlobal<std::string>("size"), "4x2");
    EXPECT_TRUE(env.GetGlobal<bool>("read"));
    EXPECT_FLOAT_EQ(env.GetGlobal<float>("top"), 1.0f);
    EXPECT_FLOAT_EQ(env.GetGlobal<float>("bottom"), 0.0f);
    EXPECT_EQ(env.GetGlobal<int>("clamped"), 1);
    // Cleared before the release, so the active target does not point at a texture that has been
    // handed back.
    RenderTexture::SetActive(nullptr);
    RenderTexture::ReleaseTemporary(target);
    engine::Engine::Shutdown();
}
