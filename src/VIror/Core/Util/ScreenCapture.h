#pragma once
// Screenshots as textures (the whole screen, or what one camera draws) and saving them as PNG: to a
// path of the caller's choice, or to the photo folder. Textures handed out belong to the caller
// (Destroy frees one at once). Main thread; capturing and encoding run inside the call.
//
// The photo folder: on Android "/mnt/sdcard/DCIM/Screenshots" below the device storage folder (a
// stand-in for the device's storage, by default "device" inside the persistent data folder, so the
// client never writes to the machine's own /mnt); the file is announced to the media scanner
// through the Java bridge, and when that fails the PNG is also written under the persistent data
// folder. Elsewhere the persistent data folder. A photo file name is a plain name: one with a folder
// part or ".." is refused with an error, and nothing is written.
#include <string>

namespace engine {
class Camera;
class Texture2D;
}  // namespace engine

namespace VIror {

class ScreenCapture {
public:
    static constexpr const char* PhotoFolder = "/mnt/sdcard/DCIM/Screenshots";
    static constexpr const char* MediaScannerClass = "android/media/MediaScannerConnection";

    static engine::Texture2D* CaptureScreen();
    // The camera drawn once into a temporary target of the screen's size, read back into an RGB
    // texture of that size; the camera draws to the screen again afterwards. Null for a null camera.
    static engine::Texture2D* CaptureCamera(engine::Camera* camera);
    static void Destroy(engine::Texture2D* texture);
    // Writes the PNG to fullPath (folders created); destroys the texture when autoDestory is set,
    // also when the write fails. Answers whether the file was written.
    static bool SavePng(engine::Texture2D* texture, const std::string& fullPath, bool autoDestory);
    static void SaveToPhoto(engine::Texture2D* texture, const std::string& filename, bool autoDestory);

    // The folder standing for the device's storage; empty means the default.
    static void SetDeviceStorageFolder(std::string folder);
    static std::string GetDeviceStorageFolder();
    // True for a plain file name: not empty, no '/' or '\\', not "." or "..".
    static bool IsPlainFileName(const std::string& name);
};

}  // namespace VIror
