/*
 * Turns the last frame or one camera's view into a texture, and writes textures out as PNG. Both
 * capture methods hand back a texture held by the object store, which stays until Destroy is
 * called or a save method gets autoDestory. SavePng writes where it is told, while SaveToPhoto
 * checks the name first and then picks the folder by platform. The device folder is the one
 * setting kept between calls.
 */
#include "VIror/Core/Util/ScreenCapture.h"

#include "engine/lua/Register.h"

#include <filesystem>
#include <memory>

#include "VIror/Base/FileUtil.h"
#include "VIror/Core/AssetManager/AssetPath.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/java/AndroidJavaClass.h"
#include "engine/java/JavaBridge.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/ObjectStore.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Screen.h"
#include "engine/render/Texture2D.h"

namespace VIror {

namespace {
// The string is made at first use, so a folder can be set at any point of start-up.
std::string& DeviceFolderSetting() {
    static std::string folder;
    return folder;
}

engine::Texture2D* NewTexture(int w, int h) {
    return engine::ObjectStore::Adopt(std::make_unique<engine::Texture2D>(w, h, engine::TextureFormat::RGB24, false));
}
}  // namespace

void ScreenCapture::SetDeviceStorageFolder(std::string folder) { DeviceFolderSetting() = std::move(folder); }

std::string ScreenCapture::GetDeviceStorageFolder() {
    if (!DeviceFolderSetting().empty()) return DeviceFolderSetting();
    return AssetPath::PersistentDataPath() + "device";
}

// The byte '\0' is refused as well, because a path handed on as a C string would end there.
bool ScreenCapture::IsPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos &&
           name.find('\0') == std::string::npos;
}

engine::Texture2D* ScreenCapture::CaptureScreen() {
    const engine::Frame* frame = engine::Graphics::LastFrame();
    // Before the first frame is finished there is nothing to copy, so one is drawn now.
    if (!frame) frame = &engine::Graphics::DrawNow();
    engine::Texture2D* t = NewTexture(frame->width, frame->height);
    t->ReadPixelsFromFrame(frame->rgba.data(), frame->width, frame->height, 0, 0, frame->width, frame->height, 0, 0);
    t->Apply();
    return t;
}

engine::Texture2D* ScreenCapture::CaptureCamera(engine::Camera* camera) {
    if (!camera) return nullptr;
    const int w = engine::Screen::GetWidth(), h = engine::Screen::GetHeight();
    engine::RenderTexture* target = engine::RenderTexture::GetTemporary(w, h, 0);
    camera->SetTargetTexture(target);
    camera->Render();
    // ReadPixels takes its pixels from the active target, so this must come after Render and
    // before the read.
    engine::RenderTexture::SetActive(target);
    engine::Texture2D* t = NewTexture(w, h);
    engine::RenderTexture::ReadPixels(*t, 0, 0, w, h, 0, 0);
    t->Apply();
    // The camera and the active target let go of the temporary before it is released; otherwise
    // both would still refer to a target that may be given to another user.
    camera->SetTargetTexture(nullptr);
    engine::RenderTexture::SetActive(nullptr);
    engine::RenderTexture::ReleaseTemporary(target);
    return t;
}

void ScreenCapture::Destroy(engine::Texture2D* texture) {
    if (texture) engine::Object::DestroyImmediate(texture);
}

bool ScreenCapture::SavePng(engine::Texture2D* texture, const std::string& fullPath, bool autoDestory) {
    if (!texture) {
        engine::Debug::LogError("ScreenCapture.SavePng: no texture to save to " + fullPath);
        return false;
    }
    // Encoding needs the live texture, so the destruction comes after it.
    const bool ok = FileUtil::CreateFile(fullPath, texture->EncodeToPNG());
    if (autoDestory) Destroy(texture);
    return ok;
}

void ScreenCapture::SaveToPhoto(engine::Texture2D* texture, const std::string& filename, bool autoDestory) {
    // The name is checked before the texture, so a refused name still honours autoDestory and the
    // caller keeps the same ownership rule on this path.
    if (!IsPlainFileName(filename)) {
        engine::Debug::LogError("ScreenCapture.SaveToPhoto: refused the file name '" + filename +
                                "': it must be a plain name without folders");
        if (autoDestory) Destroy(texture);
        return;
    }
    if (!texture) {
        engine::Debug::LogError("ScreenCapture.SaveToPhoto: no texture to save as " + filename);
        return;
    }
    const auto platform = engine::Application::GetPlatform();
    if (platform == engine::RuntimePlatform::Android) {
        // PhotoFolder starts with '/', so it is appended without a separator: a device folder
        // "data/device" gives "data/device/mnt/sdcard/DCIM/Screenshots".
        const std::string folder = GetDeviceStorageFolder() + PhotoFolder;
        // With an error_code a failure here does not throw, and the write below is still tried.
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        const std::string path = folder + "/" + filename;
        engine::Debug::Log(path);
        FileUtil::CreateFile(path, texture->EncodeToPNG());
        try {
            engine::java::AndroidJavaClass scanner(MediaScannerClass);
            scanner.CallStatic("scanFile", {path});
            // Destroyed only after the scanner call has succeeded: if that call throws, the
            // texture is still needed for the second PNG below.
            if (autoDestory) Destroy(texture);
            return;
        } catch (const std::exception&) {
            // No scanner: the PNG also goes to the persistent data folder below.
        }
    }
    std::string path = AssetPath::PersistentDataPath();
    if (platform == engine::RuntimePlatform::IPhonePlayer) {
        std::error_code ec;
        std::filesystem::create_directories(path, ec);
        path += "/";
    }
    path += filename;
    FileUtil::CreateFile(path, texture->EncodeToPNG());
    if (autoDestory) Destroy(texture);
}

// Scripts get the capture and save calls; the device folder setting and the name check stay on the
// C++ side.
ENGINE_REGISTER(ScreenCapture) {
    engine::lua::Class<ScreenCapture>("VIror.ScreenCapture")
        .Static("CaptureScreen", &ScreenCapture::CaptureScreen)
        .Static("CaptureCamera", &ScreenCapture::CaptureCamera)
        .Static("Destroy", &ScreenCapture::Destroy)
        .Static("SavePng", &ScreenCapture::SavePng)
        .Static("SaveToPhoto", &ScreenCapture::SaveToPhoto);
}

}  // namespace VIror
