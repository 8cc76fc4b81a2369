/*
 * Computes each folder path on first read and keeps it in one process-wide cache behind a mutex.
 * An empty string marks a path not computed yet. The update, raw and temp folders derive from the
 * persistent folder, which outside Android and iPhone derives from the project folder, so one read
 * can fill several entries. The public getters take the lock once, then call helpers that rely on
 * it.
 */
#include "VIror/Core/AssetManager/AssetPath.h"

#include <mutex>

#include "engine/core/Application.h"
#include "engine/lua/Register.h"

namespace VIror {

namespace {

struct Cache {
    std::mutex mutex;
    std::string mProjectPath, mStreamingAssetsPath, mPersistentDataPath, mUpdatePath, mRawPath, mTempPath;
};
// A function-local static is built on first use, so a getter called during another file's static
// initialization still finds a constructed mutex.
Cache& C() {
    static Cache c;
    return c;
}

std::string WithSlash(std::string path) {
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

// The caller holds the cache lock.
std::string ProjectPathLocked() {
    // The mutex is not recursive: locking it here again would deadlock the getters, which already
    // hold it.
    Cache& c = C();
    if (c.mProjectPath.empty()) {
        // Trailing slashes go first, so "/x/Game/Assets/" and "/x/Game/Assets" both give
        // "/x/Game/". A lone "/" is kept.
        std::string data = engine::Application::GetDataPath();
        while (data.size() > 1 && data.back() == '/') data.pop_back();
        // Only a last "Assets" component goes: "/x/MyAssetsGame/Assets" is "/x/MyAssetsGame/".
        constexpr std::string_view assets = "Assets";
        if (data == assets)
            data.clear();
        else if (data.size() > assets.size() && data.ends_with(assets) && data[data.size() - assets.size() - 1] == '/')
            data.resize(data.size() - assets.size());
        // A bare "Assets" leaves nothing, and "./" keeps the result a usable relative folder
        // instead of the filesystem root.
        c.mProjectPath = data.empty() ? "./" : WithSlash(data);
    }
    return c.mProjectPath;
}

std::string PersistentDataPathLocked() {
    Cache& c = C();
    if (c.mPersistentDataPath.empty()) {
        const auto platform = engine::Application::GetPlatform();
        if (platform == engine::RuntimePlatform::Android || platform == engine::RuntimePlatform::IPhonePlayer)
            c.mPersistentDataPath = WithSlash(engine::Application::GetPersistentDataPath());
        else
            c.mPersistentDataPath = ProjectPathLocked() + "PersistenData/";
    }
    return c.mPersistentDataPath;
}

// The caller holds the cache lock, and cached must be a field of the cache, since the result is
// stored through the reference.
std::string Sub(std::string& cached, const char* name) {
    if (cached.empty()) cached = PersistentDataPathLocked() + name;
    return cached;
}

}  // namespace

std::string AssetPath::ProjectPath() {
    // The path is returned by value, so the caller's copy stays valid after the lock is gone, even
    // across ResetCache.
    std::lock_guard lock(C().mutex);
    return ProjectPathLocked();
}

std::string AssetPath::StreamingAssetsPath() {
    std::lock_guard lock(C().mutex);
    Cache& c = C();
    if (c.mStreamingAssetsPath.empty()) c.mStreamingAssetsPath = engine::Application::GetStreamingAssetsPath() + "/";
    return c.mStreamingAssetsPath;
}

std::string AssetPath::PersistentDataPath() {
    std::lock_guard lock(C().mutex);
    return PersistentDataPathLocked();
}

std::string AssetPath::UpdatePath() {
    std::lock_guard lock(C().mutex);
    return Sub(C().mUpdatePath, "update/");
}

std::string AssetPath::RawPath() {
    std::lock_guard lock(C().mutex);
    return Sub(C().mRawPath, "raw/");
}

std::string AssetPath::TempPath() {
    std::lock_guard lock(C().mutex);
    return Sub(C().mTempPath, "temp/");
}

bool AssetPath::RawPathEnable() {
    const auto platform = engine::Application::GetPlatform();
    return platform != engine::RuntimePlatform::WindowsPlayer && platform != engine::RuntimePlatform::WindowsEditor;
}

void AssetPath::ResetCache() {
    std::lock_guard lock(C().mutex);
    // All entries go together: a subfolder path left behind would still point below the old
    // persistent folder.
    Cache& c = C();
    c.mProjectPath.clear();
    c.mStreamingAssetsPath.clear();
    c.mPersistentDataPath.clear();
    c.mUpdatePath.clear();
    c.mRawPath.clear();
    c.mTempPath.clear();
}


ENGINE_REGISTER(AssetPath) {
    engine::lua::Class<AssetPath>("VIror.AssetPath")
        .StaticProperty("ProjectPath", &AssetPath::ProjectPath)
        .StaticProperty("StreamingAssetsPath", &AssetPath::StreamingAssetsPath)
        .StaticProperty("PersistentDataPath", &AssetPath::PersistentDataPath)
        .StaticProperty("UpdatePath", &AssetPath::UpdatePath)
        .StaticProperty("RawPath", &AssetPath::RawPath)
        .StaticProperty("TempPath", &AssetPath::TempPath)
        .StaticProperty("RawPathEnable", &AssetPath::RawPathEnable)
        .StaticProperty("RawEditorPath", [] { return AssetPath::RawEditorPath; },
                        [](const std::string& path) { AssetPath::RawEditorPath = path; });
}

}  // namespace VIror
