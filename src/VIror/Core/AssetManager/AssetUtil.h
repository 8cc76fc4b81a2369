#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace VIror {

class MemoryStream;

// Reads a file or asset as bytes, text or a memory stream, choosing between a loose file (found
// through the asset cache's search roots) and a text asset from the bundles; copies the package
// files listed in "RawFileList" to "raw/" on their first read; reads built-in resources through
// the "resources://" prefix. Every answer is a copy that stays valid after the asset it came from
// is unloaded. Main thread only.
//
// searchPkgFirst: true asks the bundles first and a loose file only when they do not have the
// name; false asks for the loose file first. A full path is always tried as a file first.
class AssetUtil {
public:
    static constexpr const char* ResourcesProtocol = "resources://";
    using Bytes = std::vector<std::uint8_t>;
    // Gets the text, or nullopt when the request failed.
    using AssetUtilStringCallback = std::function<void(const std::optional<std::string>& text)>;

    static std::optional<Bytes> LoadFileBytes(const std::string& filename, bool searchPkgFirst);
    static std::optional<std::string> LoadFileString(const std::string& filename, bool searchPkgFirst);
    // A stream over LoadFileBytes; null when there are no bytes.
    static std::shared_ptr<MemoryStream> LoadAssetStream(const std::string& filename, bool searchPkgFirst);
    // These two do not know the "resources://" prefix.
    static std::optional<Bytes> LoadAssetBytes(const std::string& _assetName, bool searchPkgFirst);
    static std::optional<std::string> LoadAssetString(const std::string& _assetName, bool searchPkgFirst);

    // Fetches the text of path (resolved through the search roots; a URL or a local path) with the
    // network manager's HTTP client, request id 1004. The callback runs in a later frame with the
    // text, or with nullopt when the request failed (never with an error page).
    static void LoadFileStringAsync(const std::string& path, AssetUtilStringCallback callback);

    // Exposed for tests; the reads call them.
    // Copies relatePath out of the package into "raw/" when "RawFileList" lists it and it is not
    // there yet; true when the file is in "raw/" afterwards.
    static bool CheckRawAssets(const std::string& relatePath);
    // Copies the package file relatePath to destFullPath + relatePath through a temporary file that
    // is renamed into place, so a failed copy never leaves a truncated file. A relatePath that is
    // absolute or climbs out with ".." is refused. Answers whether the file is in place.
    static bool CopyStreamingAsset(const std::string& relatePath, const std::string& destFullPath);

private:
    template <class Result, class FromFile, class FromText>
    static std::optional<Result> LoadAsset(const std::string& name, bool searchPkgFirst, FromFile fromFile,
                                           FromText fromText);
};

}  // namespace VIror
