#pragma once
// The bridge through which edits of the home city's byte layers become real: it writes cell
// values into the live layers of the home block, draws the matching tiles and updates the map
// cells' tile resources, in one call each. It also places the fog and snow tiles of the map-cell
// step, clears cells of a named tilemap in any tilemap scene and parses colour strings.
//
// Lists: a changed-cell list holds pairs [block index, value, ...]; a map-cell change list holds
// groups of four [map-cell index, value, x, y]. Values are taken as their low byte (value & 0xFF,
// so -1 is 255). An incomplete trailing pair or group is ignored after one logged warning. Pairs
// whose index lies outside the layer are skipped; fog and snow groups whose cell lies outside the
// block are skipped. A home scene without the edited layer (a file that is only a block record)
// is left unchanged with one logged error; fog, snow and shadow edits need only the tilemaps and
// the block, and log once and change nothing without them. Main thread only.
#include <optional>
#include <string>
#include <vector>

#include "engine/math/Color.h"

namespace VIror {

class MainScene;
class TilemapScene;

class XSceneParser {
public:
    // The JSON array of integers as a list; null (after one logged error) for anything else.
    static std::optional<std::vector<int>> ParseJson(const std::string& jsonStr);

    static void LoadSceneBlock(MainScene* scene, const std::string& jsonStr);
    static void LoadSceneRoad(MainScene* scene, const std::string& jsonStr);
    static void LoadSceneWall(MainScene* scene, const std::string& jsonStr);
    static void LoadSceneLand(MainScene* scene, const std::string& jsonStr);

    static void ChangeSceneBlock(MainScene* scene, const std::vector<int>& indexList);
    static void ChangeSceneRoad(MainScene* scene, const std::vector<int>& indexList);
    static void ChangeSceneWall(MainScene* scene, const std::vector<int>& indexList);
    static void ChangeSceneLand(MainScene* scene, const std::vector<int>& indexList);

    static void RestoreSceneRoad(MainScene* scene, const std::vector<int>& indexList);
    static void RestoreSceneWall(MainScene* scene, const std::vector<int>& indexList);
    static void RestoreSceneLand(MainScene* scene, const std::vector<int>& indexList);

    static void ChangeSceneFog(MainScene* scene, const std::vector<int>& indexList);
    static void ChangeSceneSnow(MainScene* scene, const std::vector<int>& indexList);

    static void SetTradeShadowLightUp(TilemapScene* scene, const std::string& tilemapName, const std::string& jsonStr);
    // An HTML colour ("#RGB", "#RRGGBB", "#RRGGBBAA"); (0, 0, 0, 0) when it does not parse.
    static engine::Color GetUnityColorFrom16Color(const std::string& colorstr);
};

}  // namespace VIror
