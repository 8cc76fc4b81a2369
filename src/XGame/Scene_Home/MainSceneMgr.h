#pragma once
// The home city's tile registry: the tile tags that name the home scene's tilemaps and byte
// layers, the tilemap name of each tag, and per tag the tile resources the scripts register by
// type. Tiles load on first use and stay loaded while the process runs. Tag values are read when
// a table is built (the name table at construction, a block's tag table at its load): scripts that
// change a tag do so before the registry is first used. Main thread only.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "VIror/Base/Singleton.h"
#include "engine/base/Object.h"
#include "engine/tilemap/Fwd.h"

namespace VIror {

class AssetObject;
class XTerrainTile;

class MainSceneMgr : public Singleton<MainSceneMgr> {
public:
    class TileRes {
    public:
        std::string path;
        engine::Ref<engine::TileBase> tile;
        AssetObject* assetObject = nullptr;
        int tilemapCode = 0;
        int excluCode = 0;
        std::vector<float> fConfig;
        std::vector<std::string> strConfig;
    };
    using TileResMap = std::map<int, std::shared_ptr<TileRes>>;

    // TilemapTagBits.
    static inline int TerrainWaterTag = 1;
    static inline int TerrainCanalTag = 2;
    static inline int TerrainLandTag = 4;
    static inline int WaterAnimTag = 8;
    static inline int RoadTag = 16;
    static inline int WallTag = 32;
    static inline int BlockTag = 64;
    static inline int FogTag = 128;
    static inline int SnowTag = 256;
    static inline int PreviewTag = 0x40000001;
    static inline int UnlockTag = 0x40000002;
    static inline int EnvirTag = 0x40000004;

    // Registrations; a type the dictionary holds already throws engine::Error (duplicate key) and
    // keeps the first entry. A null exclusion list counts as empty.
    void AddTileCondfig(int tilemapTag, int type, const std::string& path, const std::vector<int>* excluTagList,
                        std::vector<float> fConfigList, std::vector<std::string> strConfigList);
    void AddRoadConfig(int type, const std::string& path);
    void AddWallConfig(int type, const std::string& path);
    void AddTerrainConfig(int type, const std::string& path);

    engine::TileBase* GetTile(int tilemapTag, int type);
    std::shared_ptr<TileRes> GetTileRes(int tilemapTag, int type) const;
    std::shared_ptr<TileResMap> GetTilemapRes(int tilemapTag) const;
    engine::RuleTile* GetRoadTile(int type);
    engine::RuleTile* GetWallTile(int type);
    XTerrainTile* GetTerrainTile(int type);
    std::string GetTilemapNameWithTag(int tagName) const;
    int GetTerrainCode() const { return terrainCode; }

private:
    friend class Singleton<MainSceneMgr>;
    MainSceneMgr();
    void Add(int tilemapTag, int type, std::shared_ptr<TileRes> res);
    // The entry, loaded on first use; null when the tag or type has none.
    std::shared_ptr<TileRes> Load(int tilemapTag, int type);

    std::map<int, std::string> tag2Name;
    std::map<int, std::shared_ptr<TileResMap>> tagTileResList;
    int terrainCode = 0;
};

}  // namespace VIror
