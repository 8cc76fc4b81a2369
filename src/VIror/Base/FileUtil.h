#pragma once
// File and folder operations for the asset system, the downloader, configuration, screenshots and
// the scripts. Paths are UTF-8 text; results use "/" as the separator everywhere. No shared state:
// any thread may call these. Unless a function says otherwise, file-system errors propagate as
// exceptions (std::filesystem::filesystem_error or engine::Error) naming the path.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace VIror {

class FileUtil {
public:
    using PathRule = std::function<bool(const std::string&)>;

    // The whole file as text: UTF-8, or UTF-16 / UTF-32 when the file opens with their byte-order
    // mark (the mark itself is dropped). A missing or unreadable file throws engine::Error.
    static std::string GetFileText(const std::string& path);
    // The file's bytes; nullopt for an empty path or a missing file. A read error is logged
    // ("SafeReadAllBytes failed! path = ... with err = ...") and answers nullopt.
    static std::optional<std::vector<std::uint8_t>> GetFileBytes(const std::string& inFile);
    // Creates the file's folders, then writes content and one line end as UTF-8 (no byte-order mark),
    // replacing what was there.
    static void CreateFileStr(const std::string& fileName, const std::string& content);
    // Creates the file's folders (errors there propagate), then writes the bytes, replacing what was
    // there. A write error is logged and answers false.
    static bool CreateFile(const std::string& path, const std::vector<std::uint8_t>& buffer);
    static void DeleteFile(const std::string& path);
    // Appends every file below dirPath whose path (dirPath joined with the name, "/" separated)
    // ruleFunc accepts: a folder's files first, then its sub-folders in turn. Entries are taken in
    // name order so that runs repeat. ruleFunc is required.
    static void GetAllFilePathInDir(const std::string& dirPath, std::vector<std::string>& allFilePath,
                                    const PathRule& ruleFunc);
    // Copies a folder tree. copyRule (may be empty) filters the top folder's files only; sub-folders
    // are copied whole. A missing source does nothing.
    static void CopyFolder(const std::string& sourcePath, const std::string& destPath, const PathRule& copyRule);
    static bool CopyFile(const std::string& sourceFileName, const std::string& destFileName, bool overwrite);
    static bool IsFileExists(const std::string& path);
    static bool IsDirectoryExsits(const std::string& path);
    // Creates every missing folder level of path. A last part that looks like a file name (a dot
    // followed by characters: "file.txt", "build.7") is taken for a file and not created.
    static void CreateDirectory(const std::string& path);
    // False when the folder is missing or could not be deleted (a non-empty one without recursive).
    static bool DeleteDirectory(const std::string& path, bool recursive);
    // Creates newPath's folders, replaces a file already at newPath, and moves the file (across
    // file systems too).
    static void Move(const std::string& srcPath, const std::string& newPath);
    // Joins with "/" ("a\\b" + "c" gives "a/b/c"); a rooted second part replaces the first.
    static std::string CombinePath(const std::string& path1, const std::string& path2);
    static std::string CombinePath3(const std::string& path1, const std::string& path2, const std::string& path3);
    // True when the path begins with "/" or contains ":/".
    static bool IsFullPath(const std::string& path);
};

}  // namespace VIror
