#include "Test/TestMain.h"

#include <cstdio>

#include "VIror/Base/Crypt.h"
#include "VIror/Base/FileUtil.h"
#include "VIror/Base/Log/XDebug.h"
#include "VIror/Base/Stream/MemoryStream.h"
#include "VIror/Base/Stream/XBinaryReader.h"
#include "VIror/Base/Stream/XBinaryWriter.h"
#include "VIror/Core/AssetManager/AssetManager.h"
#include "VIror/Core/AssetManager/AssetPath.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Time.h"
#include "engine/core/Debug.h"
#include "engine/lua/Register.h"
#include "engine/math/Format.h"
#include "engine/math/Geometry.h"

namespace VIror::Test {

namespace {
std::string Hex(unsigned v, int minDigits) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*x", minDigits, v);
    return buf;
}
}  // namespace

void TestMain::Start() {
    engine::Debug::Log(BeginBanner);
    engine::Debug::Log(engine::ToString(engine::Vector3{0.5f, 0.5f, 0}));
    engine::Debug::Log(EndBanner);
}

void TestMain::TestMath() {
    const engine::Matrix4x4 mr =
        engine::Matrix4x4::TRS({}, engine::Quaternion::Euler({0, 0, 0.7853982f * engine::Rad2Deg}), {1, 1, 1});
    const engine::Matrix4x4 mt = engine::Matrix4x4::TRS({1, 2, 3}, engine::Quaternion::Identity(), {1, 1, 1});
    engine::Debug::Log("mr:" + engine::ToString(mr));
    engine::Debug::Log("mt:" + engine::ToString(mt));
    engine::Debug::Log("mt*mr" + engine::ToString(mt * mr));
}

void TestMain::TestStream() {
    auto stream = std::make_shared<MemoryStream>();
    XBinaryWriter writer(stream);
    writer.WriteShort(258);
    writer.WriteByte(127);
    writer.WriteString("abc");
    XBinaryReader reader(stream->ToArray());
    const int16_t val1 = reader.ReadShort();
    const uint8_t val2 = reader.ReadByte();
    const std::string val3 = reader.ReadString();
    const unsigned u1 = static_cast<uint16_t>(val1);
    engine::Debug::Log("val1:" + std::to_string(val1) + " " + Hex(u1, 1) + " format:" + Hex(u1, 2));
    engine::Debug::Log("val2:" + std::to_string(val2));
    engine::Debug::Log("val3:" + val3);
    const std::string text = "12345678";
    const std::string base64 = Crypt::GetBase64String(text);
    engine::Debug::Log("base64:" + base64 + " str:" + Crypt::Base64ToString(base64));
    engine::Debug::Log("md5:" + Crypt::GetMd5(text));
    engine::Debug::Log("sha1:" + Crypt::GetSha1Hash(text));
}

void TestMain::TestFile() {
    const std::string p = FileUtil::CombinePath(AssetPath::PersistentDataPath(), "test");
    const std::string f = FileUtil::CombinePath(p, "aa.txt");
    XDebug::Log("write1:{0} wirte2:{1}", p, f);
    const std::string content = "fjkslfjlasfja\xE5\x95\x8A\xE8\xAF\x95\xE8\xAF\x95\xE5\x95\x8A" "111";
    FileUtil::CreateFile(f, std::vector<uint8_t>(content.begin(), content.end()));
    FileUtil::DeleteDirectory(p, true);
}

void TestMain::TestAssetLoad() {
    AssetManager::Instance()->LoadAssetAsync(
        "Assets/Res/data/config/Cns/cns2.csv",
        AssetsLoadCallback([](const std::string&, AssetObject* handle, const std::any&) {
            if (!handle) return;
            auto* text = handle->assetAs<engine::TextAsset>();
            engine::Debug::Log("cns.csv:" + (text ? text->GetText() : std::string()));
        }),
        std::any(1), engine::AssetType::Any);
    StartCoroutine([frames = 0]() mutable { return frames++ < 1; });
}

void TestMain::TestEnumerator() {
    static constexpr const char* kLines[] = {"TestEnum000", "TestEnum1111", "TestEnum222", "TestEnum333"};
    XDebug::LogWarning(kLines[0]);
    StartCoroutine([next = 1, since = engine::Time::GetTime()]() mutable {
        if (engine::Time::GetTime() - since < 1.0f) return true;
        since += 1.0f;
        XDebug::LogWarning(kLines[next++]);
        return next < 4;
    });
}

ENGINE_REGISTER(TestMain) {
    // For scene documents only: the diagnostics are not part of the scripting interface.
    engine::lua::Class<TestMain>("VIror.Test.TestMain").DocumentsOnly().Base<engine::Behaviour>();
}

}  // namespace VIror::Test
