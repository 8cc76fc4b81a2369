#pragma once
// The folders the system reads and writes: the package's read-only streaming-assets folder, the
// persistent data folder and its "update/", "raw/" and "temp/" subfolders. Every path ends with
// "/". Each is computed on its first read from the engine's Application settings and stays fixed
// for the rest of the run. Any thread may read them (the downloader reads TempPath on workers).
#include <string>

namespace VIror {

class AssetPath {
public:
    // The project folder: the engine's data path without a trailing "Assets" folder.
    static std::string ProjectPath();
    static std::string StreamingAssetsPath();
    // Android and iPhone: the engine's persistent data path; elsewhere ProjectPath + "PersistenData/".
    static std::string PersistentDataPath();
    static std::string UpdatePath();  // downloaded updates
    static std::string RawPath();     // files copied out of the package
    static std::string TempPath();    // partial downloads
    // False on the Windows player and editor; read afresh each time.
    static bool RawPathEnable();

    // Kept for the scripts; nothing in the host reads it. Main thread.
    static inline std::string RawEditorPath = "Assets/Res/raw/";

    // Forgets the computed paths, so the next reads follow new Application settings (tests).
    static void ResetCache();
};

}  // namespace VIror
