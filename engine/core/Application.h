#pragma once
#include <functional>
#include <string>

namespace engine {

enum class RuntimePlatform {
    Android,
    IPhonePlayer,
    OSXPlayer,
    OSXEditor,
    WindowsPlayer,
    WindowsEditor,
    WebGLPlayer,
    LinuxPlayer,  // "other"
};

// Process-wide settings and notifications of the running application. Main thread.
class Application {
public:
    static RuntimePlatform GetPlatform();
    static void SetPlatform(RuntimePlatform platform);
    // Parses "Android", "IPhonePlayer" (or "iPhone"), "OSXPlayer", "OSXEditor", "WindowsPlayer",
    // "WindowsEditor", "WebGLPlayer" (or "WebGL"), anything else as "other"; answers false for other.
    static bool ParsePlatform(const std::string& name, RuntimePlatform& out);
    static const char* PlatformName(RuntimePlatform platform);
    static bool IsEditor();
    static bool IsMobilePlatform();

    // Folders: data (the game's own files), package (read-only assets shipped with the app),
    // persistent (writable, survives restarts). Always end without a separator.
    static const std::string& GetDataPath();
    static void SetDataPath(std::string path);
    static const std::string& GetStreamingAssetsPath();
    static void SetStreamingAssetsPath(std::string path);
    static const std::string& GetPersistentDataPath();
    static void SetPersistentDataPath(std::string path);

    static bool IsPlaying();
    static void SetPlaying(bool playing);
    static bool IsFocused();

    // Asks the frame loop to quit at the end of this frame. Handlers of WantsToQuit may refuse.
    static void Quit();
    static bool IsQuitRequested();
    static bool IsQuitting();

    // Handlers run in the order added; the id removes one. WantsToQuit handlers answer false to refuse.
    static int AddQuitting(std::function<void()> handler);
    static void RemoveQuitting(int id);
    static int AddWantsToQuit(std::function<bool()> handler);
    static void RemoveWantsToQuit(int id);

    // Delivers pause and focus changes to every behaviour (OnApplicationPause / OnApplicationFocus).
    static void SetPaused(bool paused);
    static void SetFocused(bool focused);

    // Frame-loop side: runs the quit query; answers true when the quit goes ahead (quitting handlers ran).
    static bool RunQuit();
    static void ResetForTests();
};

}  // namespace engine
