#pragma once
// A diagnostic component for a developer's test scene. Before its first frame it logs a begin
// banner, the vector (0.5, 0.5, 0) and an end banner. Its routines each exercise one part of the
// system and log what they find; nothing in the system calls them (tests reach them through
// TestMainDoor). Main thread only.
#include <memory>
#include <string>

#include "engine/base/Object.h"
#include "engine/core/Behaviour.h"
#include "engine/render/Texture2D.h"

namespace VIror {
class Network;
}

namespace VIror::Test {

// Where the developers' test server is: the host of the TCP service and of the HTTP page.
struct TestServerSettings {
    std::string host = "127.0.0.1";
    int tcpPort = 17106;
    int httpPort = 80;
    std::string httpPath = "/";  // the page TestHttp asks for
    std::string HttpUrl() const { return "http://" + host + ":" + std::to_string(httpPort) + httpPath; }
};

class TestMain : public engine::Behaviour {
public:
    static constexpr const char* BeginBanner = "=================TestMain Begin=================";
    static constexpr const char* EndBanner = "=================TestMain End=================";

    const char* GetTypeName() const override { return "TestMain"; }
    void Start() override;
    // Releases the kept textures and the test connection.
    void OnDestroy() override;

    // The test server the network routines use; one setting for the whole run.
    static TestServerSettings& TestServer();

    // The main textures RemoveTexture keeps (the texture routines count them as users, so the
    // unused-asset sweep leaves them alone until this component is destroyed).
    engine::Texture2D* GetTexture1() const { return texture1.Get(); }
    engine::Texture2D* GetTexture2() const { return texture2.Get(); }

private:
    friend struct TestMainDoor;
    // Rotation of 45 degrees about z, translation by (1, 2, 3) and their product, as the engine
    // formats matrices (engine::ToString).
    void TestMath();
    // Binary stream round trip, Base64, MD5 and SHA-1 of "12345678".
    void TestStream();
    // Writes "test/aa.txt" in the persistent folder, then deletes the folder "test".
    void TestFile();
    void TestEventSet() {}
    void TestDebug() {}
    // Timed: asks the asset system for the sample CSV and logs its text when it arrives; ends after
    // one frame.
    void TestAssetLoad();
    // Timed: four warnings one second of game time apart.
    void TestEnumerator();
    // Timed: keeps the main textures of the children "Cube1" and "Cube2" of the object "TestMain",
    // destroys both children at once and waits one second.
    void RemoveTexture();
    // Timed: waits 2 s, sweeps unused assets, waits for the sweep, then runs DumpTexture.
    void AfterRemoveTexture();
    // Logs the three texture-memory figures in bytes.
    void DumpTexture();
    // Timed: loads the build-manifest bundle of the package and logs the bundles it lists and the
    // hash of "ui/tongyong".
    void TestAssetBundleManifest();
    // Timed: loads the bundle "ui/denglu" of the package and logs a texture and a text asset of it.
    void TestAssetBundle();
    // GET of the test server's page; blocks this thread for up to 5.2 s while it polls.
    void TestHttp();
    // Timed: a connection to the test server's TCP service that sends one message, logs what comes
    // back, and disconnects after 5 s.
    void TestNetwork();

    void Keep(engine::Ref<engine::Texture2D>& slot, engine::Texture2D* texture);
    engine::Ref<engine::Texture2D> texture1;
    engine::Ref<engine::Texture2D> texture2;
    std::shared_ptr<Network> m_network;
};

}  // namespace VIror::Test
