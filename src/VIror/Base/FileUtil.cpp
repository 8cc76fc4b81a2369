/*
 * Reads, writes, lists, copies, moves and deletes files and folders through std::filesystem, and
 * registers the same operations for scripts. Reading as text goes through ReadAll, which loads the
 * raw bytes, and then through a decoder picked by the byte-order mark. Walking and copying trees
 * both rely on SortedEntries for a repeatable order and on CombinePath for slash-separated paths.
 * Failures take two routes: some functions let exceptions through, while others turn them into
 * false or nullopt, so a caller has to know which kind it uses. Nothing is kept between calls.
 */
#include "VIror/Base/FileUtil.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "VIror/Base/Log/XDebug.h"
#include "VIror/Base/Stream/Utf.h"
#include "engine/base/Error.h"
#include "engine/lua/Register.h"

namespace fs = std::filesystem;

namespace VIror {

namespace {

std::string Slashes(std::string s) {
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

std::vector<std::uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(fs::path(path), std::ios::binary);
    if (!in) throw engine::Error("cannot open '" + path + "': " + std::strerror(errno));
    // The extra parentheses keep this from being read as a function declaration.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw engine::Error("cannot read '" + path + "'");
    return bytes;
}

// UTF-32 goes through UTF-16 so that one decoder handles invalid input the same way for both.
std::string Utf32ToString(const std::vector<std::uint8_t>& b, size_t start, bool bigEndian) {
    std::vector<std::uint8_t> utf16;
    auto unit = [&](std::uint32_t u) {
        utf16.push_back(static_cast<std::uint8_t>(u & 0xFF));
        utf16.push_back(static_cast<std::uint8_t>(u >> 8));
    };
    size_t i = start;
    for (; i + 4 <= b.size(); i += 4) {
        std::uint32_t cp = bigEndian ? (std::uint32_t(b[i]) << 24 | std::uint32_t(b[i + 1]) << 16 |
                                        std::uint32_t(b[i + 2]) << 8 | b[i + 3])
                                     : (std::uint32_t(b[i + 3]) << 24 | std::uint32_t(b[i + 2]) << 16 |
                                        std::uint32_t(b[i + 1]) << 8 | b[i]);
        // Surrogate values and anything above U+10FFFF are not characters; replacing them first
        // keeps the split below within the range of valid pairs.
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
        if (cp >= 0x10000) {
            // Split into a surrogate pair: U+1F600 leaves 0xF600, whose top bits 0x3D give 0xD83D
            // and whose low ten bits 0x200 give 0xDE00.
            cp -= 0x10000;
            unit(0xD800 | (cp >> 10));
            unit(0xDC00 | (cp & 0x3FF));
        } else {
            unit(cp);
        }
    }
    // One to three bytes left at the end cannot form a character and become a single U+FFFD.
    if (i < b.size()) unit(0xFFFD);
    return Utf::Utf16BytesToString(utf16);
}

// Looks only at the text after the last slash: "a/v1.2" and ".git" count as having an extension,
// "name." does not, and neither does "v1.2/", whose last part is empty. CreateDirectory depends on
// that final case.
bool HasExtension(const std::string& prefix) {
    const size_t slash = prefix.rfind('/');
    const std::string_view last = slash == std::string::npos ? std::string_view(prefix)
                                                             : std::string_view(prefix).substr(slash + 1);
    const size_t dot = last.rfind('.');
    return dot != std::string_view::npos && dot + 1 < last.size();
}

// The folders a file needs, whatever their names look like ("v1.2" is a folder here).
void CreateParentFolders(const std::string& filePath) {
    const fs::path parent = fs::path(Slashes(filePath)).parent_path();
    // A bare file name has no parent, so there is nothing to create.
    if (!parent.empty()) fs::create_directories(parent);
}

std::vector<fs::directory_entry> SortedEntries(const fs::path& dir) {
    // directory_iterator promises no order, so the entries are collected first and then sorted.
    // The list is a snapshot: entries added to the folder afterwards are not in it.
    std::vector<fs::directory_entry> entries;
    for (const auto& e : fs::directory_iterator(dir)) entries.push_back(e);
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
    return entries;
}

std::string Joined(const std::string& dir, const fs::path& name) { return FileUtil::CombinePath(dir, name.string()); }

}  // namespace

std::string FileUtil::GetFileText(const std::string& path) {
    const std::vector<std::uint8_t> b = ReadAll(path);
    auto starts = [&](std::initializer_list<std::uint8_t> mark) {
        return b.size() >= mark.size() && std::equal(mark.begin(), mark.end(), b.begin());
    };
    // This test must precede the UTF-16 one, because FF FE 00 00 also begins with FF FE and a
    // UTF-32 file would otherwise be decoded as UTF-16.
    if (starts({0xFF, 0xFE, 0x00, 0x00})) return Utf32ToString(b, 4, false);
    if (starts({0x00, 0x00, 0xFE, 0xFF})) return Utf32ToString(b, 4, true);
    if (starts({0xEF, 0xBB, 0xBF})) return Utf::Utf8BytesToString(b.data() + 3, b.size() - 3);
    if (starts({0xFF, 0xFE})) return Utf::Utf16BytesToString(std::vector<std::uint8_t>(b.begin() + 2, b.end()));
    if (starts({0xFE, 0xFF})) {
        std::vector<std::uint8_t> le(b.begin() + 2, b.end());
        // Big-endian units are swapped into the low-byte-first order used for the other UTF-16
        // case: 00 41 becomes 41 00. An odd last byte stays as it is.
        for (size_t i = 0; i + 1 < le.size(); i += 2) std::swap(le[i], le[i + 1]);
        return Utf::Utf16BytesToString(le);
    }
    return Utf::Utf8BytesToString(b);
}

std::optional<std::vector<std::uint8_t>> FileUtil::GetFileBytes(const std::string& inFile) {
    if (inFile.empty()) return std::nullopt;
    try {
        std::error_code ec;
        // The error_code form answers false rather than throwing, so a missing file or a folder
        // gives nullopt without a log entry; exceptions from ReadAll are logged below.
        if (!fs::is_regular_file(fs::path(inFile), ec)) return std::nullopt;
        return ReadAll(inFile);
    } catch (const std::exception& e) {
        XDebug::LogError("SafeReadAllBytes failed! path = {0} with err = {1}", inFile, e.what());
        return std::nullopt;
    }
}

void FileUtil::CreateFileStr(const std::string& fileName, const std::string& content) {
    CreateParentFolders(fileName);
    std::ofstream out(fs::path(fileName), std::ios::binary | std::ios::trunc);
    if (!out) throw engine::Error("cannot create '" + fileName + "': " + std::strerror(errno));
    // Binary mode keeps the line end a single byte on every platform. Content that already ends in
    // one gets a second.
    out << content << '\n';
    // Buffered bytes may not be written out until the file is closed, so the stream is tested
    // after close; an earlier test could miss a full disk.
    out.close();
    if (!out) throw engine::Error("cannot write '" + fileName + "'");
}

bool FileUtil::CreateFile(const std::string& path, const std::vector<std::uint8_t>& buffer) {
    try {
        CreateParentFolders(path);  // a folder that cannot be made is a failed write, not a throw
        std::ofstream out(fs::path(path), std::ios::binary | std::ios::trunc);
        // Thrown to reach the handler below, so that folder, open and write failures share one log
        // line and one result.
        if (!out) throw engine::Error(std::strerror(errno));
        out.write(reinterpret_cast<const char*>(buffer.data()), static_cast<std::streamsize>(buffer.size()));
        out.close();
        if (!out) throw engine::Error("write failed");
        return true;
    } catch (const std::exception& e) {
        XDebug::LogError("Can't create local resource{0} e:{1}", path, e.what());
        return false;
    }
}

void FileUtil::DeleteFile(const std::string& path) {
    const fs::path p = fs::path(path);
    // is_regular_file follows links, so the second test is what catches a dangling link or a link
    // to a folder; remove takes the link and leaves its target. A missing path or a real folder is
    // left alone without an error.
    if (fs::is_regular_file(p) || fs::is_symlink(p)) fs::remove(p);
}

void FileUtil::GetAllFilePathInDir(const std::string& dirPath, std::vector<std::string>& allFilePath,
                                   const PathRule& ruleFunc) {
    if (!ruleFunc) throw std::invalid_argument("GetAllFilePathInDir: ruleFunc is required");
    const std::vector<fs::directory_entry> entries = SortedEntries(fs::path(dirPath));
    // Two passes over one listing put a folder's own files ahead of anything deeper: given b.txt
    // and a/x.txt, b.txt comes first although "a" sorts before it.
    for (const auto& e : entries)
        if (!e.is_directory()) {
            std::string full = Joined(dirPath, e.path().filename());
            if (ruleFunc(full)) allFilePath.push_back(std::move(full));
        }
    for (const auto& e : entries)
        if (e.is_directory()) GetAllFilePathInDir(Joined(dirPath, e.path().filename()), allFilePath, ruleFunc);
}

void FileUtil::CopyFolder(const std::string& sourcePath, const std::string& destPath, const PathRule& copyRule) {
    if (!IsDirectoryExsits(sourcePath)) return;
    // Made even when the source is empty, and needed before the files because copy_file creates no
    // folders.
    fs::create_directories(fs::path(destPath));
    const std::vector<fs::directory_entry> entries = SortedEntries(fs::path(sourcePath));
    for (const auto& e : entries)
        if (!e.is_directory()) {
            const std::string from = Joined(sourcePath, e.path().filename());
            // The rule sees the source path, not the destination. A copy that fails throws and
            // leaves in place what was copied so far.
            if (!copyRule || copyRule(from)) CopyFile(from, Joined(destPath, e.path().filename()), true);
        }
    for (const auto& e : entries)
        if (e.is_directory())
            CopyFolder(Joined(sourcePath, e.path().filename()), Joined(destPath, e.path().filename()), nullptr);
}

bool FileUtil::CopyFile(const std::string& sourceFileName, const std::string& destFileName, bool overwrite) {
    // Failure throws, including an existing destination when overwrite is false, so the result is
    // true whenever the call returns.
    fs::copy_file(fs::path(sourceFileName), fs::path(destFileName),
                  overwrite ? fs::copy_options::overwrite_existing : fs::copy_options::none);
    return true;
}

bool FileUtil::IsFileExists(const std::string& path) {
    std::error_code ec;
    // A folder answers false, and so does a path that cannot be examined, since the error goes
    // into ec and is dropped.
    return !path.empty() && fs::is_regular_file(fs::path(path), ec);
}

bool FileUtil::IsDirectoryExsits(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(fs::path(path), ec);
}

// Grows prefix one level at a time and creates the levels that are missing. For "a/v1.2/file.txt"
// it makes "a/" and "a/v1.2/", then skips the full path because its last part has an extension.
void FileUtil::CreateDirectory(const std::string& path) {
    if (path.empty() || IsDirectoryExsits(path)) return;
    const std::string p = Slashes(path);
    std::string prefix;
    size_t start = 0;
    for (;;) {
        const size_t slash = p.find('/', start);
        const bool last = slash == std::string::npos;
        prefix += p.substr(start, last ? std::string::npos : slash - start);
        // The slash stays on the prefix so that HasExtension sees an empty last part; without it a
        // middle level named "v1.2" would be taken for a file and not created.
        if (!last) prefix += '/';
        if (!prefix.empty() && !HasExtension(prefix) && !IsDirectoryExsits(prefix))
            fs::create_directory(fs::path(prefix));
        if (last) break;
        start = slash + 1;
    }
}

bool FileUtil::DeleteDirectory(const std::string& path, bool recursive) {
    if (!IsDirectoryExsits(path)) return false;
    std::error_code ec;
    // A recursive delete that fails midway answers false but may already have removed part of the
    // tree.
    if (recursive) fs::remove_all(fs::path(path), ec);
    else fs::remove(fs::path(path), ec);
    return !ec;
}

void FileUtil::Move(const std::string& srcPath, const std::string& newPath) {
    CreateParentFolders(newPath);
    const fs::path from = fs::path(srcPath), to = fs::path(newPath);
    if (fs::is_regular_file(to)) fs::remove(to);
    std::error_code ec;
    fs::rename(from, to, ec);
    // rename cannot cross file systems, so the file is copied instead. The source is removed last:
    // a failed copy throws before reaching that step.
    if (ec == std::errc::cross_device_link) {
        fs::copy_file(from, to, fs::copy_options::overwrite_existing);
        fs::remove(from);
    } else if (ec) {
        throw fs::filesystem_error("Move", from, to, ec);
    }
}

std::string FileUtil::CombinePath(const std::string& path1, const std::string& path2) {
    const std::string a = Slashes(path1), b = Slashes(path2);
    if (b.empty()) return a;
    if (a.empty()) return b;
    // A colon in second place is enough, so "C:b" counts as rooted just like "C:/b".
    const bool rooted = b[0] == '/' || (b.size() >= 2 && b[1] == ':');
    if (rooted) return b;
    // No second slash is added after an existing one ("a/" + "b" gives "a/b"), and none after a
    // colon, so "C:" + "b" gives "C:b".
    return a.back() == '/' || a.back() == ':' ? a + b : a + "/" + b;
}

// Joins left to right, so a rooted path3 discards both others, while a rooted path2 discards path1
// alone.
std::string FileUtil::CombinePath3(const std::string& path1, const std::string& path2, const std::string& path3) {
    return CombinePath(CombinePath(path1, path2), path3);
}

bool FileUtil::IsFullPath(const std::string& path) {
    // The ":/" may stand anywhere, so "C:/x" qualifies. Backslashes are not converted first, so a
    // drive path written with them does not.
    return (!path.empty() && path[0] == '/') || path.find(":/") != std::string::npos;
}


// Publishes the functions to scripts. Most are bound directly; lambdas stand where an argument
// needs a nil check or the result takes another form. The two GetAllFilePathInDir entries share a
// name and differ in their argument count.
ENGINE_REGISTER(FileUtil) {
    using F = FileUtil;
    engine::lua::Class<F>("VIror.FileUtil")
        .Static("GetFileText", &F::GetFileText)
        .Static("GetFileBytes", [](const char* inFile) -> std::optional<std::vector<std::uint8_t>> {
            if (!inFile) return std::nullopt;  // nil path: nil, like a missing file
            return F::GetFileBytes(inFile);
        })
        .Static("CreateFileStr", &F::CreateFileStr)
        .Static("CreateFile", &F::CreateFile)
        .Static("DeleteFile", &F::DeleteFile)
        // (dirPath, allFilePath, rule): appends the accepted paths to the caller's host list.
        .Static("GetAllFilePathInDir", [](const std::string& dirPath, const engine::lua::SharedList<std::string>& allFilePath,
                                          F::PathRule rule) {
            // Must come before the dereference below. The number is the argument's position in the
            // script call.
            if (!allFilePath) throw engine::lua::ArgError(2, "list expected, got nil");
            if (!rule) throw engine::lua::ArgError(3, "rule function expected, got nil");
            F::GetAllFilePathInDir(dirPath, *allFilePath, rule);
        })
        // (dirPath, rule) -> a new host list of the accepted paths (which the form above can extend).
        .Static("GetAllFilePathInDir", [](const std::string& dirPath, F::PathRule rule) {
            if (!rule) throw engine::lua::ArgError(2, "rule function expected, got nil");
            auto paths = std::make_shared<std::vector<std::string>>();
            F::GetAllFilePathInDir(dirPath, *paths, rule);
            return paths;
        })
        .Static("CopyFolder", &F::CopyFolder)
        .Static("CopyFile", &F::CopyFile)
        .Static("IsFileExists", &F::IsFileExists)
        .Static("IsDirectoryExsits", &F::IsDirectoryExsits)
        .Static("CreateDirectory", &F::CreateDirectory)
        .Static("DeleteDirectory", &F::DeleteDirectory)
        .Static("Move", &F::Move)
        .Static("CombinePath", &F::CombinePath)
        .Static("CombinePath3", &F::CombinePath3)
        .Static("IsFullPath", &F::IsFullPath);
}

}  // namespace VIror
