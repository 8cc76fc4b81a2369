/*
 * Runs small experiments on the engine, the asset system, the stream and crypto helpers and the
 * network layer, and logs what they give without comparing it to expected values. Work that spans
 * frames goes to StartCoroutine as a callable that answers true to be polled again and false to
 * end; After and WhenBundleArrives build such callables. RemoveTexture followed by
 * AfterRemoveTexture shows the texture memory once the cubes are gone while the slots still hold
 * their textures. The slots and the connection outlive the routines that fill them, and OnDestroy
 * releases them.
 */
#include "Test/TestMain.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "VIror/Base/Crypt.h"
#include "VIror/Base/FileUtil.h"
#include "VIror/Base/Log/XDebug.h"
#include "VIror/Base/Stream/MemoryStream.h"
#include "VIror/Base/Stream/XBinaryReader.h"
#include "VIror/Base/Stream/XBinaryWriter.h"
#include "VIror/Core/AssetManager/AssetManager.h"
#include "VIror/Core/AssetManager/AssetPath.h"
#include "VIror/Core/Event/EventContext.h"
#include "VIror/Core/Network/Network.h"
#include "VIror/Core/Network/NetworkManager.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/Resources.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/net/BundleWebRequest.h"
#include "engine/net/WebRequest.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture2D.h"
#include "engine/core/Time.h"
#include "engine/core/Debug.h"
#include "engine/lua/Register.h"
#include "engine/math/Format.h"
#include "engine/math/Geometry.h"

namespace VIror::Test {

namespace {
// The width is a minimum, filled with zeros: 10 gives "a" for one digit and "0a" for two, while
// 258 gives "102" for both.
std::string Hex(unsigned v, int minDigits) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*x", minDigits, v);
    return buf;
}

// A routine that waits until the given game time has passed since it started, then runs then().
engine::Routine After(float seconds, std::function<void()> then) {
    // The start time is taken when After is called, not at the first poll, so time spent before
    // that poll counts towards the wait.
    return [since = engine::Time::GetTime(), seconds, then = std::move(then)]() {
        if (engine::Time::GetTime() - since < seconds) return true;
        then();
        return false;
    };
}

std::string BundleFolder() { return engine::Application::GetDataPath() + "/StreamingAssets/AssetBundles/"; }

// Starts the bundle download and answers a routine that calls then() with it once it is done.
engine::Routine WhenBundleArrives(const std::string& url,
                                  std::function<void(engine::BundleWebRequest&)> then) {
    auto request = engine::BundleWebRequest::GetAssetBundle(url);
    request->SendWebRequest();
    // The captured handle keeps the request reachable after the calling function has returned.
    // then() also runs for a download that ended in an error, so the callbacks test the bundle for
    // null.
    return [request, then = std::move(then)]() {
        if (!request->IsDone()) return true;
        then(*request);
        return false;
    };
}

// A missing child, renderer or material gives null, and so does a main texture that is not a
// Texture2D.
engine::Texture2D* MainTextureOf(engine::Transform* child) {
    auto* renderer = child ? child->GetGameObject()->GetComponent<engine::MeshRenderer>() : nullptr;
    engine::Material* material = renderer ? renderer->GetSharedMaterial() : nullptr;
    return material ? dynamic_cast<engine::Texture2D*>(material->GetMainTexture()) : nullptr;
}
}  // namespace

TestServerSettings& TestMain::TestServer() {
    // Created on the first call and returned by reference, so a changed host or port is what later
    // calls of TestHttp and TestNetwork use.
    static TestServerSettings settings;
    return settings;
}

void TestMain::Start() {
    engine::Debug::Log(BeginBanner);
    engine::Debug::Log(engine::ToString(engine::Vector3{0.5f, 0.5f, 0}));
    engine::Debug::Log(EndBanner);
}

void TestMain::OnDestroy() {
    Keep(texture1, nullptr);
    Keep(texture2, nullptr);
    if (m_network) {
        m_network->Clear();
        if (NetworkManager* manager = NetworkManager::InstanceIfAlive()) manager->RemoveNetwork(m_network);
        m_network.reset();
    }
}

// Moves this component's user mark from the old texture to the new one, so a filled slot accounts
// for one user. Every write to the slots goes through here; a direct assignment would leave the
// count wrong. A null texture just empties the slot.
void TestMain::Keep(engine::Ref<engine::Texture2D>& slot, engine::Texture2D* texture) {
    if (engine::Texture2D* old = slot.Get()) old->RemoveUser();
    slot = texture;
    if (texture) texture->AddUser();
}

void TestMain::TestMath() {
    // Euler takes degrees, so the angle is converted from radians: 0.7853982 is a quarter of pi
    // and gives 45.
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
    // The reads repeat the order of the writes (short, byte, string); a swapped pair would split
    // the bytes at the wrong places.
    XBinaryReader reader(stream->ToArray());
    const int16_t val1 = reader.ReadShort();
    const uint8_t val2 = reader.ReadByte();
    const std::string val3 = reader.ReadString();
    // The cast to 16 bits keeps a negative short at four hex digits: -1 would print ffff, not
    // ffffffff.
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
    // The literal is split before "111" because a hex escape takes in all hex digits that follow
    // it; unsplit, the last one would swallow the three ones.
    const std::string content = "fjkslfjlasfja\xE5\x95\x8A\xE8\xAF\x95\xE8\xAF\x95\xE5\x95\x8A" "111";
    FileUtil::CreateFile(f, std::vector<uint8_t>(content.begin(), content.end()));
    FileUtil::DeleteDirectory(p, true);
}

void TestMain::TestAssetLoad() {
    // The callback may run after the routine below has ended, since that routine counts frames and
    // does not watch the load.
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
        // Moving the mark by exactly one second, rather than to the current time, keeps late polls
        // from adding up: if a line comes at 1.3 s, the next is due at 2.0 s, not 2.3 s.
        since += 1.0f;
        XDebug::LogWarning(kLines[next++]);
        return next < 4;
    });
}

void TestMain::RemoveTexture() {
    engine::GameObject* root = engine::GameObject::Find("TestMain");
    engine::Transform* cube1 = root ? root->GetTransform()->Find("Cube1") : nullptr;
    engine::Transform* cube2 = root ? root->GetTransform()->Find("Cube2") : nullptr;
    if (!cube1 || !cube2) {
        engine::Debug::LogError("RemoveTexture: the object TestMain with the children Cube1 and Cube2 is missing");
        return;
    }
    // The textures are reached through the cubes, so they must be taken and marked as used before
    // the cubes are destroyed.
    Keep(texture1, MainTextureOf(cube1));
    Keep(texture2, MainTextureOf(cube2));
    engine::Object::DestroyImmediate(cube1->GetGameObject());
    engine::Object::DestroyImmediate(cube2->GetGameObject());
    StartCoroutine(After(1.0f, [] {}));
}

void TestMain::AfterRemoveTexture() {
    std::shared_ptr<engine::AsyncOperation> sweep;
    // A null sweep pointer marks the first phase, the two-second wait. Once it is set, later polls
    // skip the wait and ask only whether the sweep is done. The lambda is mutable because it keeps
    // this pointer between polls.
    StartCoroutine([this, since = engine::Time::GetTime(), sweep]() mutable {
        if (!sweep) {
            if (engine::Time::GetTime() - since < 2.0f) return true;
            engine::Debug::Log("AfterRemoveTexture");
            sweep = engine::Resources::UnloadUnusedAssets();
        }
        if (!sweep->IsDone()) return true;
        DumpTexture();
        return false;
    });
}

void TestMain::DumpTexture() {
    engine::Debug::Log("=========DumpTexture========");
    engine::Debug::Log("currentTextureMemory:" + std::to_string(engine::Texture2D::GetCurrentTextureMemory()));
    engine::Debug::Log("desiredTextureMemory:" + std::to_string(engine::Texture2D::GetDesiredTextureMemory()));
    engine::Debug::Log("totalTextureMemory:" + std::to_string(engine::Texture2D::GetTotalTextureMemory()));
}

void TestMain::TestAssetBundleManifest() {
    StartCoroutine(WhenBundleArrives(BundleFolder() + "AssetBundles", [](engine::BundleWebRequest& request) {
        XDebug::Log("TestAssetBundleManifest result:{0} error:{1} {2}", request.IsDone(), request.IsHttpError(),
                    request.GetError());
        engine::AssetBundle* bundle = request.GetAssetBundle();
        auto* manifest = bundle ? bundle->LoadAsset<engine::AssetBundleManifest>(engine::AssetBundleManifest::AssetPath)
                                : nullptr;
        // The pointer is null both when the bundle did not load and when it holds no manifest, so
        // one test covers the two cases.
        if (!manifest) {
            engine::Debug::LogError("TestAssetBundleManifest: no build manifest in " + request.GetUrl());
            return;
        }
        for (const std::string& name : manifest->GetAllAssetBundles()) engine::Debug::Log("====" + name);
        engine::Debug::Log("hash:" + manifest->GetAssetBundleHash("ui/tongyong"));
    }));
}

void TestMain::TestAssetBundle() {
    StartCoroutine(WhenBundleArrives(BundleFolder() + "ui/denglu", [](engine::BundleWebRequest& request) {
        engine::AssetBundle* bundle = request.GetAssetBundle();
        if (!bundle) {
            engine::Debug::LogError("TestAssetBundle: no bundle at " + request.GetUrl() + " " + request.GetError());
            return;
        }
        static constexpr const char* kTexture = "Assets/Art/UI/00_dengLu.png";
        static constexpr const char* kText = "Assets/Art/UI/00_dengLu.json";
        auto* texture = bundle->LoadAsset<engine::Texture2D>(kTexture);
        if (!texture) {
            engine::Debug::LogError(std::string("TestAssetBundle: the bundle has no texture ") + kTexture);
            return;
        }
        XDebug::Log("TestAssetBundle:{0}", texture->GetName());
        auto* text = bundle->LoadAsset<engine::TextAsset>(kText);
        if (!text) {
            engine::Debug::LogError(std::string("TestAssetBundle: the bundle has no text asset ") + kText);
            return;
        }
        engine::Debug::Log("TestAssetBundle:" + text->GetName() + " " + text->GetText());
    }));
}

void TestMain::TestHttp() {
    engine::Debug::Log("TestHttp:");
    auto request = engine::WebRequest::Get(TestServer().HttpUrl());
    request->SendWebRequest();
    // IsDone is asked before each sleep, so a request that finishes after 250 ms costs three
    // sleeps and not all 52.
    for (int polls = 0; polls < 52 && !request->IsDone(); ++polls)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    engine::Debug::Log(request->GetDownloadHandler().GetText());
    request->Dispose();
}

void TestMain::TestNetwork() {
    if (m_network) m_network->Clear();
    auto network = NetworkManager::Instance()->CreateNetwork();
    m_network = network;
    // The event carries its data as std::any, and the cast must name the exact stored type;
    // another type would throw std::bad_any_cast.
    auto payload = [](EventContext* context) { return std::any_cast<std::shared_ptr<NetworkEventObject>>(context->data); };
    Network* raw = network.get();  // the listeners belong to the connection: no owning capture
    network->AddEventListener(Network::ConnectEvent, EventCallback1([raw, payload](EventContext* context) {
        const int code = payload(context)->errorCode;
        engine::Debug::Log("TestNetwork ConnectEvent code:" + std::to_string(code));
        if (code != 0) return;
        // The three writes between BeginPack and EndPack make one message with 2 + 4 + 4 = 10
        // bytes of content.
        const auto writer = raw->BeginPack();
        writer->WriteUShort(1);
        writer->WriteUInt(1);
        writer->WriteUInt(0);
        raw->EndPack();
    }));
    network->AddEventListener(Network::RecvEvent, EventCallback1([payload](EventContext* context) {
        const auto event = payload(context);
        // The length is tested before the reads, which take 10 bytes. A longer message passes, and
        // this listener leaves the rest of it unread.
        if (event->msgLen < 10) {  // the test traffic is u16, u32, u32
            engine::Debug::LogError("TestNetwork RecvEvent: a message of " + std::to_string(event->msgLen) +
                                    " bytes is shorter than the 10 bytes of the test reply");
            return;
        }
        const uint16_t a = event->reader->ReadUShort();
        const uint32_t b = event->reader->ReadUInt();
        const uint32_t c = event->reader->ReadUInt();
        engine::Debug::Log("TestNetwork RecvEvent msgLen" + std::to_string(event->msgLen));
        engine::Debug::Log(std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c));
    }));
    network->AddEventListener(Network::CloseEvent, EventCallback1([payload](EventContext* context) {
        engine::Debug::Log("TestNetwork CloseEvent code:" + std::to_string(payload(context)->errorCode));
    }));
    // The listeners are in place before connecting, so that an early connect or close event finds
    // them.
    network->Connect(TestServer().host, TestServer().tcpPort);
    // The routine holds its own reference, so it disconnects this connection even if m_network has
    // since been replaced or reset.
    StartCoroutine(After(5.0f, [network] { network->DisConnect(); }));
}

ENGINE_REGISTER(TestMain) {
    // For scene documents only: the diagnostics are not part of the scripting interface.
    engine::lua::Class<TestMain>("VIror.Test.TestMain").DocumentsOnly().Base<engine::Behaviour>();
}

}  // namespace VIror::Test
