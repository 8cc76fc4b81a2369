/*
 * Checks how the manager picks a platform stub, reads its settings, forwards calls to the shell
 * and turns shell messages into events. The Android side runs against a fake Java class registered
 * with JavaBridge, which records calls and answers settings. Platform, shell class and config file
 * have to be in place before Instance() creates the singleton. Messages take the opposite way,
 * from JavaBridge::SendMessage through the "AndroidStub" object to the listeners of the manager's
 * event manager. Two tests stand somewhat apart: one covers the Java bridge alone, the other a
 * listener written in Lua.
 */
#include "XGame/Sdk/SdkManager.h"

#include <gmock/gmock.h>

#include "VIror/Core/AssetManager/AssetManager.h"
#include "XGame/Sdk/AndroidBridge.h"
#include "XGame/Sdk/SdkStub_Android.h"
#include "XGame/Sdk/SdkStub_Empty.h"
#include "XGame/Sdk/SdkStub_iOS.h"
#include "common/EngineFixture.h"
#include "common/TempDir.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/LogCapture.h"
#include "engine/core/Scene.h"
#include "engine/java/AndroidJavaClass.h"
#include "engine/java/JavaBridge.h"
#include "engine/lua/LuaEnv.h"

using engine::RuntimePlatform;
using engine::java::JavaValue;

// Each test starts without an SdkManager or AssetManager instance. Platform, event name and
// registered class are process-wide, so TearDown puts them back.
class SdkManager : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        VIror::SdkManager::DestoryInstance();
        VIror::AssetManager::DestoryInstance();
        // Makes the temporary folder a search path, so that a sdkconfig.json written there is the
        // one the manager finds.
        VIror::AssetManager::Instance()->AddSearchPath(dir.Str() + "/");
        jni = VIror::SdkStub_Android::JniClassName();
    }
    void TearDown() override {
        VIror::SdkManager::DestoryInstance();
        VIror::AssetManager::DestoryInstance();
        // The registered functions capture this fixture, so the class has to be gone before the
        // fixture is destroyed.
        engine::java::JavaBridge::UnregisterClass(jni);
        // One test renames this static; if the name stayed changed, later tests listening for
        // "SdkMsgEvent" would hear nothing.
        VIror::SdkManager::SdkMsgEvent = "SdkMsgEvent";
        // Some tests register the shell without setting a platform and count on Android being in
        // force.
        engine::Application::SetPlatform(RuntimePlatform::Android);
        EngineTest::TearDown();
    }
    // A fake shell that records its calls.
    void RegisterShell() {
        engine::java::JavaClassDef def;
        // The four call methods share one recorder. `name` is captured by value, so each function
        // keeps its own, and the arguments follow it after spaces: CallSdk("method", "arg") is
        // recorded as "CallSdk method arg".
        for (const char* name : {"Login", "Pay", "Analytics", "CallSdk"})
            def.statics[name] = [this, name](const std::vector<JavaValue>& args) {
                std::string line = name;
                for (auto& a : args) line += " " + std::get<std::string>(a);
                calls.push_back(line);
                return JavaValue{};
            };
        // The getters find the default in a[1] and answer something different from it ("d" gives
        // "d!", 4 gives 8, true gives false), so a default returned without asking the shell would
        // be noticed.
        def.statics["GetStringDef"] = [](const std::vector<JavaValue>& a) { return JavaValue(std::get<std::string>(a[1]) + "!"); };
        def.statics["GetIntDef"] = [](const std::vector<JavaValue>& a) { return JavaValue(std::get<int>(a[1]) * 2); };
        def.statics["GetBoolDef"] = [](const std::vector<JavaValue>& a) { return JavaValue(!std::get<bool>(a[1])); };
        engine::java::JavaBridge::RegisterClass(jni, std::move(def));
    }
    std::string jni;
    std::vector<std::string> calls;
    testing_support::TempDir dir;
};

// The Android stub needs both the Android platform and a registered shell class; without the class
// the empty stub takes its place. On iPhone and Windows the registered class does not change the
// choice.
TEST_F(SdkManager, ChoosesTheStubByPlatformAndShell) {
    struct Case {
        RuntimePlatform platform;
        bool shell;
        const char* expected;
    };
    const Case cases[] = {
        {RuntimePlatform::Android, true, "android"},  {RuntimePlatform::Android, false, "empty"},
        {RuntimePlatform::IPhonePlayer, true, "ios"}, {RuntimePlatform::WindowsPlayer, true, "empty"},
        {RuntimePlatform::WebGLPlayer, false, "empty"},
    };
    for (const Case& c : cases) {
        engine::Application::SetPlatform(c.platform);
        if (c.shell) RegisterShell();
        else engine::java::JavaBridge::UnregisterClass(jni);
        // Dropped after platform and shell are set, so that the Instance() call below has to
        // choose again.
        VIror::SdkManager::DestoryInstance();
        VIror::ISdkStub* stub = VIror::SdkManager::Instance()->GetPlatformSdk();
        // A failed dynamic_cast gives null and passes on to the next type; "?" stands for a stub
        // of none of the three, or for no stub.
        const char* got = dynamic_cast<VIror::SdkStub_Android*>(stub) ? "android"
                          : dynamic_cast<VIror::SdkStub_iOS*>(stub) ? "ios"
                          : dynamic_cast<VIror::SdkStub_Empty*>(stub) ? "empty" : "?";
        EXPECT_STREQ(got, c.expected) << static_cast<int>(c.platform) << " shell " << c.shell;
    }
}

TEST_F(SdkManager, WithoutTheShellSettingsComeFromTheConfigFile) {
    engine::Application::SetPlatform(RuntimePlatform::WindowsPlayer);
    // `debug` is the string "True" and not a JSON boolean, and GetBoolDef still reads it as true.
    // `y` is absent, so its default 7 comes back.
    dir.Write("sdkconfig.json", R"({"x": 42, "name": "demo", "debug": "True"})");
    VIror::SdkManager* sdk = VIror::SdkManager::Instance();
    EXPECT_EQ(sdk->GetIntDef("x", 7), 42);
    EXPECT_EQ(sdk->GetIntDef("y", 7), 7);
    EXPECT_EQ(sdk->GetStringDef("name", ""), "demo");
    EXPECT_TRUE(sdk->GetBoolDef("debug", false));
    sdk->CallLogin("user");  // nothing happens
    sdk->CallSdk("m", "p");
}

TEST_F(SdkManager, AMalformedConfigIsLoggedAndTheDefaultsKept) {
    engine::Application::SetPlatform(RuntimePlatform::OSXPlayer);
    dir.Write("sdkconfig.json", "{ not json");
    // The capture starts before Instance(), since the config is read, and its fault logged, while
    // the manager is being created.
    engine::LogCapture log;
    VIror::SdkManager* sdk = VIror::SdkManager::Instance();
    EXPECT_TRUE(log.Contains("sdkconfig.json"));
    EXPECT_EQ(log.Count(engine::LogType::Error), 1u);
    EXPECT_EQ(sdk->GetIntDef("x", 7), 7);
}

TEST_F(SdkManager, TheShellGetsTheCallsAndAnswersTheSettings) {
    RegisterShell();
    VIror::SdkManager* sdk = VIror::SdkManager::Instance();
    sdk->CallLogin("l");
    sdk->CallPay("p");
    sdk->CallAnalytics("a");
    sdk->CallSdk("method", "arg");
    EXPECT_THAT(calls, testing::ElementsAre("Login l", "Pay p", "Analytics a", "CallSdk method arg"));
    EXPECT_EQ(sdk->GetStringDef("k", "d"), "d!");
    EXPECT_EQ(sdk->GetIntDef("k", 4), 8);
    EXPECT_FALSE(sdk->GetBoolDef("k", true));
    // The shell addresses its messages to this object by name. It sits in the persistent scene,
    // not in one that is loaded and unloaded.
    engine::GameObject* stub = engine::GameObject::Find("AndroidStub");
    ASSERT_NE(stub, nullptr);
    EXPECT_NE(stub->GetComponent<VIror::AndroidBridge>(), nullptr);
    EXPECT_EQ(stub->GetScene(), engine::Scene::GetPersistent());
}

TEST_F(SdkManager, ShellMessagesBecomeEventsWithOneReusedPayload) {
    RegisterShell();
    VIror::SdkManager* sdk = VIror::SdkManager::Instance();
    std::vector<std::pair<std::string, std::string>> seen;
    const VIror::SdkManager::SdkMsgEventData* kept = nullptr;
    sdk->GetEventManager()->AddEventListener("SdkMsgEvent", VIror::EventCallback1([&](VIror::EventContext* ctx) {
        // The any_cast works only for exactly this pointer type; any other content would throw
        // std::bad_any_cast.
        kept = std::any_cast<VIror::SdkManager::SdkMsgEventData*>(ctx->data);
        // The strings are copied here because the next message overwrites the payload that `kept`
        // points to.
        seen.push_back({kept->type, kept->param});
    }));
    engine::java::JavaBridge::SendMessage("AndroidStub", "OnRecvAndroidMessage", R"({"type":"login","param":"ok"})");
    // A param that is an object and not a string reaches the listener as its compact JSON text,
    // {"id":3}.
    engine::java::JavaBridge::SendMessage("AndroidStub", "OnRecvAndroidMessage", R"({"type":"pay","param":{"id":3}})");
    Frames(1);
    EXPECT_THAT(seen, testing::ElementsAre(std::make_pair(std::string("login"), std::string("ok")),
                                           std::make_pair(std::string("pay"), std::string(R"({"id":3})"))));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->type, "pay");  // the one object, overwritten by the second message

    engine::LogCapture log;
    // 100000 open brackets go far beyond the limit of 256 levels, so this text is refused with a
    // logged error. The text without a param is refused too, which makes three errors and no
    // further event.
    const std::string deep = R"({"type":"x","param":)" + std::string(100000, '[');
    for (const std::string& bad : {std::string("not json"), std::string(R"({"type":"x"})"), deep})
        engine::java::JavaBridge::SendMessage("AndroidStub", "OnRecvAndroidMessage", bad);
    Frames(1);
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(log.Count(engine::LogType::Error), 3u);
    EXPECT_TRUE(log.Contains("shell message: nested deeper than 256 levels"));

    // The name is looked up when an event is sent, so the change also works for a manager that
    // already exists.
    VIror::SdkManager::SdkMsgEvent = "Renamed";
    bool renamed = false;
    sdk->GetEventManager()->AddEventListener("Renamed", VIror::EventCallback1([&](VIror::EventContext*) { renamed = true; }));
    sdk->OnMessageEvent("t", "p");
    EXPECT_TRUE(renamed);
}

// An unknown class already throws when the AndroidJavaClass is constructed. A missing method, or
// an answer of another type than the one asked for, throws at the call.
TEST(JavaBridge, LookupsAndCallsFailLikeTheShell) {
    EXPECT_THROW(engine::java::AndroidJavaClass("no/such/Class"), engine::java::JavaException);
    engine::java::JavaClassDef def;
    def.statics["Answer"] = [](const std::vector<JavaValue>&) { return JavaValue(std::string("text")); };
    engine::java::JavaBridge::RegisterClass("test/Shell", def);
    engine::java::AndroidJavaClass shell("test/Shell");
    EXPECT_EQ(shell.CallStaticString("Answer", {}), "text");
    EXPECT_THROW(shell.CallStaticInt("Answer", {}), engine::java::JavaException);
    EXPECT_THROW(shell.CallStatic("Missing"), engine::java::JavaException);
    engine::java::JavaBridge::UnregisterClass("test/Shell");
}

// No shell is involved: the script calls OnMessageEvent itself and reads type and param from the
// payload inside its listener.
TEST_F(SdkManager, ScriptListenersReadTheMessage) {
    engine::Application::SetPlatform(RuntimePlatform::WindowsPlayer);
    engine::lua::LuaEnv env;
    env.DoString(R"(
        seen = {}
        VIror.SdkManager.Instance.EventManager:AddEventListener(VIror.SdkManager.SdkMsgEvent, function(ctx)
            seen[#seen + 1] = ctx.data.type .. "=" .. ctx.data.param
        end)
        VIror.SdkManager.Instance:OnMessageEvent("login", "ok")
    )");
    EXPECT_EQ(env.Eval<std::string>("return table.concat(seen, ' ')"), "login=ok");
}
