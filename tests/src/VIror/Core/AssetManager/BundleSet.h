#pragma once
// Bundle fixtures for the asset system: bundle files in a temporary folder that is the asset
// cache's only search root, the build manifest bundle "Android" and the resource manifest
// "Assets/Res/Manifest.json" in the bundle "res/manifest".
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "VIror/Core/AssetManager/AssetManager.h"
#include "VIror/Core/AssetManager/Provider/AssetBundleProvider.h"
#include "common/BundleWriter.h"
#include "common/EngineFixture.h"
#include "common/TempDir.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleManifest.h"

namespace testing_support {

// The game's provider in miniature: names the two manifests, ready once both are read.
class TestBundleProvider : public VIror::AssetBundleProvider {
public:
    void LoadMainifest() override {
        GetBundleLoader()->LoadMainfest("Android");
        GetBundleLoader()->LoadResManifest("res/manifest", "Assets/Res/Manifest.json");
    }
    bool IsReady() override { return GetBundleLoader()->IsReady(); }
};

struct BundleSpec {
    std::string name;                       // as built, may end in ".ab"
    std::vector<std::string> dependencies;  // direct, as built
    std::vector<TestAsset> assets;
};

class AssetSystemTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        VIror::AssetManager::DestoryInstance();
        manager = VIror::AssetManager::Instance();
        manager->AddSearchPath(dir.Str() + "/");
    }
    void TearDown() override {
        VIror::AssetManager::DestoryInstance();
        EngineTest::TearDown();
    }

    // Writes every bundle file (under its name without ".ab"), the build manifest and the
    // resource manifest that lists each bundle's assets.
    void WriteBuild(const std::vector<BundleSpec>& bundles) {
        std::vector<engine::AssetBundleManifest::BundleInfo> infos;
        nlohmann::ordered_json resources = nlohmann::ordered_json::object();
        for (const BundleSpec& b : bundles) {
            const std::string name = VIror::AssetBundleLoader::StripAbSuffix(b.name);
            WriteBundleFile(dir.Str(), name, b.assets);
            infos.push_back({b.name, "hash-" + name, b.dependencies});
            auto& keys = resources[name] = nlohmann::ordered_json::array();
            for (const TestAsset& a : b.assets) keys.push_back(a.path);
        }
        WriteManifest(infos);
        WriteResManifest(resources.dump());
    }
    void WriteManifest(const std::vector<engine::AssetBundleManifest::BundleInfo>& infos) {
        WriteBundleFile(dir.Str(), "Android",
                        {{engine::AssetBundleManifest::AssetPath, engine::AssetBundleManifest::ToJson(infos),
                          engine::AssetType::Manifest}});
    }
    void WriteResManifest(const std::string& json) {
        WriteBundleFile(dir.Str(), "res/manifest", {{"Assets/Res/Manifest.json", json}});
    }
    // A provider added to the cache and initialised (both manifests read).
    std::shared_ptr<TestBundleProvider> AddProvider() {
        auto provider = std::make_shared<TestBundleProvider>();
        manager->AddAssetProvider(provider, true);
        manager->Initialize(true);
        return provider;
    }
    static std::vector<std::string> LoadedBundles() {
        std::vector<std::string> names;
        for (engine::AssetBundle* b : engine::AssetBundle::GetAllLoadedAssetBundles()) names.push_back(b->GetBundleName());
        std::sort(names.begin(), names.end());
        return names;
    }

    TempDir dir;
    VIror::AssetManager* manager = nullptr;
};

}  // namespace testing_support
