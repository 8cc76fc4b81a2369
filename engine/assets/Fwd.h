#pragma once
// Forward declarations of the public classes of engine/assets (assets and bundles), for headers
// that only name them. Include the class's own header to use one.

namespace engine {

class Asset;
class AssetBundle;
class AssetBundleCreateRequest;
class AssetBundleManifest;
class AssetBundleRequest;
class ResourceRequest;
class AssetLoadContext;
class AsyncOperation;
class BundleFile;
class Resources;
class TextAsset;

}  // namespace engine
