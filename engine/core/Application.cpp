/*
 * Holds the process-wide settings and the quit state in one static record, which the getters and
 * setters reach through S(). Pause, focus and quit notices are passed on to the active behaviours
 * in the World's list of all behaviours. Quitting takes two steps: Quit raises a flag, and the
 * frame loop later calls RunQuit, which asks the handlers for consent before it tells anyone that
 * the program ends. Nothing here is locked, so the calls belong on one thread.
 */
#include "engine/core/Application.h"

#include <filesystem>
#include <utility>
#include <vector>

#include "engine/core/detail/World.h"
#include "engine/lua/Register.h"

namespace engine {

namespace {
struct AppState {
    RuntimePlatform platform = RuntimePlatform::Android;
    std::string dataPath, streamingPath, persistentPath;
    bool playing = true, focused = true, quitRequested = false, quitting = false;
    // One counter serves both handler lists, so a quitting handler and a consent handler do not
    // share an id. It starts at 1, which leaves 0 unused.
    int nextId = 1;
    std::vector<std::pair<int, std::function<void()>>> quitting_;
    std::vector<std::pair<int, std::function<bool()>>> wantsToQuit;
};
// Built on the first call, so it can be used from static initialisers too. The default folders
// come from the working directory at that moment: started in /game, the data path is /game/Assets,
// and a later change of directory does not move it.
AppState& S() {
    static AppState s = [] {
        AppState a;
        std::string cwd = std::filesystem::current_path().string();
        a.dataPath = cwd + "/Assets";
        a.streamingPath = cwd + "/StreamingAssets";
        a.persistentPath = cwd + "/PersistentData";
        return a;
    }();
    return s;
}
// Drops all trailing slashes and backslashes: "/data//" becomes "/data". The size test keeps a
// lone "/" from turning into an empty path.
std::string Trim(std::string p) {
    while (p.size() > 1 && (p.back() == '/' || p.back() == '\\')) p.pop_back();
    return p;
}
template <class F>
void ForEachBehaviour(F&& f) {
    // Walks by index and reads the size again each turn, because a callback may create behaviours.
    // These are appended, which can move the storage, and are reached by this same walk. A
    // behaviour destroyed meanwhile leaves a null entry.
    auto& list = detail::World::Get().lists[detail::kAllList].items;
    for (size_t i = 0; i < list.size(); ++i)
        if (Behaviour* b = list[i]; b && b->IsActiveAndEnabled()) detail::Guarded([&] { f(b); });
}
}  // namespace

RuntimePlatform Application::GetPlatform() { return S().platform; }
void Application::SetPlatform(RuntimePlatform p) { S().platform = p; }

// Matches whole names, case included. Some platforms have several spellings: "iOS", "iPhone" and
// "IPhonePlayer" all give IPhonePlayer. For a name outside the table, out keeps the caller's
// value.
bool Application::ParsePlatform(const std::string& n, RuntimePlatform& out) {
    static const std::pair<const char*, RuntimePlatform> names[] = {
        {"Android", RuntimePlatform::Android},         {"IPhonePlayer", RuntimePlatform::IPhonePlayer},
        {"iPhone", RuntimePlatform::IPhonePlayer},     {"iOS", RuntimePlatform::IPhonePlayer},
        {"OSXPlayer", RuntimePlatform::OSXPlayer},     {"OSXEditor", RuntimePlatform::OSXEditor},
        {"WindowsPlayer", RuntimePlatform::WindowsPlayer}, {"WindowsEditor", RuntimePlatform::WindowsEditor},
        {"WebGLPlayer", RuntimePlatform::WebGLPlayer}, {"WebGL", RuntimePlatform::WebGLPlayer},
        {"LinuxPlayer", RuntimePlatform::LinuxPlayer}, {"Other", RuntimePlatform::LinuxPlayer},
    };
    for (auto& [name, p] : names)
        if (n == name) {
            out = p;
            return true;
        }
    return false;
}

// Gives one fixed spelling per platform, so an alias does not come back as it was typed: "WebGL"
// parses to WebGLPlayer and prints as "WebGLPlayer".
const char* Application::PlatformName(RuntimePlatform p) {
    switch (p) {
        case RuntimePlatform::Android: return "Android";
        case RuntimePlatform::IPhonePlayer: return "IPhonePlayer";
        case RuntimePlatform::OSXPlayer: return "OSXPlayer";
        case RuntimePlatform::OSXEditor: return "OSXEditor";
        case RuntimePlatform::WindowsPlayer: return "WindowsPlayer";
        case RuntimePlatform::WindowsEditor: return "WindowsEditor";
        case RuntimePlatform::WebGLPlayer: return "WebGLPlayer";
        case RuntimePlatform::LinuxPlayer: return "LinuxPlayer";
    }
    // Reached only by a value that is none of the enumerators, such as a cast integer.
    return "LinuxPlayer";
}

// Follows the platform that was set, not the machine it runs on, so SetPlatform changes the answer
// at once.
bool Application::IsEditor() {
    return S().platform == RuntimePlatform::OSXEditor || S().platform == RuntimePlatform::WindowsEditor;
}
bool Application::IsMobilePlatform() {
    return S().platform == RuntimePlatform::Android || S().platform == RuntimePlatform::IPhonePlayer;
}

const std::string& Application::GetDataPath() { return S().dataPath; }
void Application::SetDataPath(std::string p) { S().dataPath = Trim(std::move(p)); }
const std::string& Application::GetStreamingAssetsPath() { return S().streamingPath; }
void Application::SetStreamingAssetsPath(std::string p) { S().streamingPath = Trim(std::move(p)); }
const std::string& Application::GetPersistentDataPath() { return S().persistentPath; }
void Application::SetPersistentDataPath(std::string p) { S().persistentPath = Trim(std::move(p)); }

bool Application::IsPlaying() { return S().playing; }
void Application::SetPlaying(bool p) { S().playing = p; }
bool Application::IsFocused() { return S().focused; }

// Only raises the flag, so several calls within a frame lead to a single round of questions.
void Application::Quit() { S().quitRequested = true; }
bool Application::IsQuitRequested() { return S().quitRequested; }
bool Application::IsQuitting() { return S().quitting; }

int Application::AddQuitting(std::function<void()> h) {
    int id = S().nextId++;
    S().quitting_.emplace_back(id, std::move(h));
    return id;
}
void Application::RemoveQuitting(int id) {
    std::erase_if(S().quitting_, [&](auto& e) { return e.first == id; });
}
int Application::AddWantsToQuit(std::function<bool()> h) {
    int id = S().nextId++;
    S().wantsToQuit.emplace_back(id, std::move(h));
    return id;
}
void Application::RemoveWantsToQuit(int id) {
    std::erase_if(S().wantsToQuit, [&](auto& e) { return e.first == id; });
}

// The paused state is not stored, so each call notifies the behaviours, even when the value
// repeats.
void Application::SetPaused(bool paused) {
    ForEachBehaviour([&](Behaviour* b) { b->OnApplicationPause(paused); });
}

void Application::SetFocused(bool focused) {
    // Stored before the walk, so that a callback asking IsFocused gets the new value.
    S().focused = focused;
    ForEachBehaviour([&](Behaviour* b) { b->OnApplicationFocus(focused); });
}

bool Application::RunQuit() {
    auto& s = S();
    // Cleared before the handlers are asked: a refusal cancels this request, while a handler that
    // calls Quit again raises a new one that outlives this call.
    s.quitRequested = false;
    auto query = s.wantsToQuit;  // copy: a handler may remove itself
    for (auto& entry : query) {
        auto& h = entry.second;
        // Starts as consent, so only a handler that answers false stops the quit. The first
        // refusal ends the round and later handlers are not asked.
        bool allow = true;
        detail::Guarded([&] { allow = h(); });
        if (!allow) return false;
    }
    // Set once all have agreed and before anyone is told, so IsQuitting already holds in the
    // quitting handlers and in OnApplicationQuit.
    s.quitting = true;
    // A copy again, so handlers may add or remove entries while it is walked. One removed during
    // the round still runs, one added does not.
    auto handlers = s.quitting_;
    for (auto& entry : handlers) detail::Guarded([&] { entry.second(); });
    ForEachBehaviour([](Behaviour* b) { b->OnApplicationQuit(); });
    return true;
}

// Engine::Shutdown ends with this as well. The folders stay as set, and nextId keeps counting, so
// an id from before the reset cannot remove a handler added after it.
void Application::ResetForTests() {
    auto& s = S();
    s.quitRequested = false;
    s.quitting = false;
    s.playing = true;
    s.focused = true;
    s.quitting_.clear();
    s.wantsToQuit.clear();
    s.platform = RuntimePlatform::Android;
}


ENGINE_REGISTER(Application) {
    lua::Class<Application>("engine.Application")
        .StaticProperty("platform", &Application::GetPlatform)
        .StaticProperty("isEditor", &Application::IsEditor)
        .StaticProperty("isMobilePlatform", &Application::IsMobilePlatform)
        .StaticProperty("isPlaying", &Application::IsPlaying)
        .StaticProperty("isFocused", &Application::IsFocused)
        .StaticProperty("dataPath", &Application::GetDataPath)
        .StaticProperty("streamingAssetsPath", &Application::GetStreamingAssetsPath)
        .StaticProperty("persistentDataPath", &Application::GetPersistentDataPath)
        .Static("Quit", &Application::Quit);
    lua::Enum<RuntimePlatform>("engine.RuntimePlatform")
        .Value("Android", RuntimePlatform::Android)
        .Value("IPhonePlayer", RuntimePlatform::IPhonePlayer)
        .Value("OSXPlayer", RuntimePlatform::OSXPlayer)
        .Value("OSXEditor", RuntimePlatform::OSXEditor)
        .Value("WindowsPlayer", RuntimePlatform::WindowsPlayer)
        .Value("WindowsEditor", RuntimePlatform::WindowsEditor)
        .Value("WebGLPlayer", RuntimePlatform::WebGLPlayer)
        .Value("LinuxPlayer", RuntimePlatform::LinuxPlayer);
}

}  // namespace engine
