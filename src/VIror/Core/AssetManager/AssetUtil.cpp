/*
 * Reads whole files as bytes, text or a stream, choosing between a file on disk, a packaged text
 * asset and an engine resource. Names with the resources prefix go to ResourcesMgr; other names go
 * through one shared template, which first lets the raw file be copied out of the package and then
 * tries disk and package in the order asked for. The asynchronous loader skips these steps and
 * hands the resolved path to the HTTP client. Failed reads answer an empty optional or a null
 * stream.
 */
#include "VIror/Core/AssetManager/AssetUtil.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "VIror/Base/FileUtil.h"
#include "VIror/Base/Log/XDebug.h"
#include "VIror/Base/Stream/MemoryStream.h"
#include "VIror/Core/AssetManager/AssetManager.h"
#include "VIror/Core/AssetManager/AssetPath.h"
#include "VIror/Core/AssetManager/AssetHttpRequestId.h"
#include "VIror/Core/AssetManager/ResourcesMgr.h"
#include "VIror/Core/Network/HttpClient.h"
#include "VIror/Core/Network/NetworkManager.h"
#include "engine/assets/TextAsset.h"
#include "engine/net/DownloadHandler.h"
#include "engine/net/WebRequest.h"
#include "engine/lua/Register.h"

namespace VIror {

namespace {
bool HasResourcesPrefix(const std::string& name) { return name.rfind(AssetUtil::ResourcesProtocol, 0) == 0; }

// The name must already have passed HasResourcesPrefix; substr throws on a name shorter than the
// prefix.
std::string ResourceName(const std::string& name) {
    return name.substr(std::char_traits<char>::length(AssetUtil::ResourcesProtocol));
}

// The text asset of a resource, copied before the resource is unloaded.
template <class Result>
std::optional<Result> ReadResource(const std::string& name) {
    ResourcesMgr* resources = ResourcesMgr::Instance();
    engine::Asset* asset = resources->LoadSync(ResourceName(name));
    auto* text = dynamic_cast<engine::TextAsset*>(asset);
    if (!text) return std::nullopt;
    // The range constructor serves both a byte vector and a string, so zero bytes inside the data
    // are kept in either case.
    Result copy(text->GetBytes().begin(), text->GetBytes().end());
    resources->Unload(text);
    return copy;
}

// Tells whether a path stays relative to the folder it is joined to. A colon is refused because it
// can introduce a drive or a URL scheme, as in "C:x".
bool IsSafeRelativePath(const std::string& relatePath) {
    if (relatePath.empty() || FileUtil::IsFullPath(relatePath) || relatePath[0] == '\\' ||
        relatePath.find(':') != std::string::npos)
        return false;
    std::string normal = relatePath;
    // On platforms where a backslash is an ordinary character, "a\..\b" would otherwise be one
    // component and its ".." would go unnoticed.
    std::replace(normal.begin(), normal.end(), '\\', '/');
    for (const auto& part : std::filesystem::path(normal))
        if (part == "..") return false;
    return true;
}
}  // namespace

// Shared by the byte and string loaders, which differ only in the two converters. With
// searchPkgFirst false the order is disk, then package; with it true, a relative name tries the
// package, then disk. An empty optional from fromFile counts as a miss and lets the search go on,
// while an empty file that was read counts as a result.
template <class Result, class FromFile, class FromText>
std::optional<Result> AssetUtil::LoadAsset(const std::string& name, bool searchPkgFirst, FromFile fromFile,
                                           FromText fromText) {
    CheckRawAssets(name);  // may copy the file into "raw/", where the search below finds it
    AssetManager* manager = AssetManager::Instance();
    const std::string file = manager->GetFullPath(name);
    // A full path names one definite file, so disk is tried first even when the caller prefers the
    // package.
    const bool fileFirst = !searchPkgFirst || FileUtil::IsFullPath(name);
    if (fileFirst && FileUtil::IsFileExists(file))
        if (std::optional<Result> bytes = fromFile(file)) return bytes;
    std::optional<Result> result;
    // Not retained: read on the spot. The handle unloads after its delay unless someone holds it.
    if (AssetObject* handle = manager->LoadAsset(name, engine::AssetType::Text))
        if (auto* text = handle->assetAs<engine::TextAsset>()) result = fromText(*text);
    // Without searchPkgFirst the disk was already tried above, so a package miss is final.
    if (result || !searchPkgFirst) return result;
    if (FileUtil::IsFileExists(file)) return fromFile(file);
    return std::nullopt;
}

std::optional<AssetUtil::Bytes> AssetUtil::LoadAssetBytes(const std::string& _assetName, bool searchPkgFirst) {
    return LoadAsset<Bytes>(
        _assetName, searchPkgFirst, [](const std::string& file) { return FileUtil::GetFileBytes(file); },
        [](const engine::TextAsset& text) { return Bytes(text.GetBytes().begin(), text.GetBytes().end()); });
}

std::optional<std::string> AssetUtil::LoadAssetString(const std::string& _assetName, bool searchPkgFirst) {
    return LoadAsset<std::string>(
        _assetName, searchPkgFirst,
        [](const std::string& file) -> std::optional<std::string> { return FileUtil::GetFileText(file); },
        [](const engine::TextAsset& text) { return text.GetText(); });
}

std::optional<AssetUtil::Bytes> AssetUtil::LoadFileBytes(const std::string& filename, bool searchPkgFirst) {
    // The prefix settles the source: a resource that is missing or not text gives an empty
    // optional without a search on disk, and searchPkgFirst has no effect.
    if (HasResourcesPrefix(filename)) return ReadResource<Bytes>(filename);
    return LoadAssetBytes(filename, searchPkgFirst);
}

std::optional<std::string> AssetUtil::LoadFileString(const std::string& filename, bool searchPkgFirst) {
    if (HasResourcesPrefix(filename)) return ReadResource<std::string>(filename);
    return LoadAssetString(filename, searchPkgFirst);
}

std::shared_ptr<MemoryStream> AssetUtil::LoadAssetStream(const std::string& filename, bool searchPkgFirst) {
    std::optional<Bytes> bytes = LoadFileBytes(filename, searchPkgFirst);
    // Only a failed read gives null; a file of zero length still gives a stream.
    if (!bytes) return nullptr;
    return std::make_shared<MemoryStream>(std::move(*bytes));
}

// The path is resolved through the search roots only: no raw copy is made and no packaged asset is
// tried. The callback is moved into the request's handler, so the caller need not keep it alive.
void AssetUtil::LoadFileStringAsync(const std::string& path, AssetUtilStringCallback callback) {
    const std::string url = AssetManager::Instance()->GetFullPath(path);
    NetworkManager::Instance()->GetHttpClient()->HttpGet(
        url, static_cast<int>(AssetHttpRequestId::TextFile),
        [callback = std::move(callback)](const std::string&, const engine::DownloadHandler* data, const std::string& error) {
            if (!callback) return;
            // An error text or a missing download handler both reach the caller as an empty
            // optional, which keeps a failure distinct from an empty file.
            if (!error.empty() || !data)
                callback(std::nullopt);
            else
                callback(data->GetText());
        });
}

// True means that a copy is present in the raw folder. An existing copy is accepted by its
// presence alone, without comparing it to the package, so a changed package file does not replace
// it.
bool AssetUtil::CheckRawAssets(const std::string& relatePath) {
    if (!AssetPath::RawPathEnable() || !ResourcesMgr::Instance()->IsRawResExist(relatePath)) return false;
    if (FileUtil::IsFileExists(AssetPath::RawPath() + relatePath)) return true;
    return CopyStreamingAsset(relatePath, AssetPath::RawPath());
}

// Copies one package file below destFullPath, keeping its relative path. True only once the
// finished file is in place under its final name.
bool AssetUtil::CopyStreamingAsset(const std::string& relatePath, const std::string& destFullPath) {
    if (!IsSafeRelativePath(relatePath)) {
        XDebug::LogError("CopyStreamingAsset refused path:{0}", relatePath);
        return false;
    }
    // The package file is read through a web request, so a package that is a URL (an archive the
    // platform serves) works as well as a plain folder. The main thread waits for it.
    auto request = engine::WebRequest::Get(AssetPath::StreamingAssetsPath() + relatePath);
    // The wait polls every 100 ms, so a request that finishes after 130 ms is noticed at about 200
    // ms.
    request->SendWebRequest();
    while (!request->IsDone()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (request->IsNetworkError() || request->IsHttpError()) {
        request->Dispose();
        return false;
    }
    const std::string& body = request->GetDownloadHandler().GetData();
    // body refers to data held by the request's download handler, so the bytes are copied out
    // before Dispose.
    const Bytes bytes(body.begin(), body.end());
    request->Dispose();
    const std::string dest = FileUtil::CombinePath(destFullPath, relatePath);
    // The data goes to a temporary name in the same folder and is then renamed. An interrupted
    // write therefore leaves no partial file under the final name, which CheckRawAssets would take
    // for a complete copy.
    const std::string temp = dest + ".copying";
    if (!FileUtil::CreateFile(temp, bytes)) {
        FileUtil::DeleteFile(temp);
        return false;
    }
    std::error_code error;
    // The error_code overload reports a failed rename as a value instead of throwing, so the
    // temporary file can be removed and false returned.
    std::filesystem::rename(temp, dest, error);
    if (error) {
        XDebug::LogError("CopyStreamingAsset rename failed path:{0} err:{1}", dest, error.message());
        FileUtil::DeleteFile(temp);
        return false;
    }
    return true;
}


ENGINE_REGISTER(AssetUtil) {
    using U = AssetUtil;
    // Byte results are Lua strings; nil when nothing was read.
    engine::lua::Class<U>("VIror.AssetUtil")
        .Constant("ResourcesProtocol", std::string(U::ResourcesProtocol))
        .Static("LoadFileBytes", &U::LoadFileBytes)
        .Static("LoadFileString", &U::LoadFileString)
        .Static("LoadAssetBytes", &U::LoadAssetBytes)
        .Static("LoadAssetString", &U::LoadAssetString)
        .Static("LoadAssetStream", &U::LoadAssetStream)
        .Static("LoadFileStringAsync", &U::LoadFileStringAsync);
}

}  // namespace VIror
