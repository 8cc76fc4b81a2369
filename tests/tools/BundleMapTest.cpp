/*
 * Exercises the bundle map parser with JSON passed in as strings, so no source folder or map file
 * is involved. The first test parses one valid map and inspects the fields it produces, including
 * values left to their defaults. The second feeds in faulty maps and inspects the text of the
 * thrown error, since that text is what a user gets to locate the mistake.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/base/Error.h"
#include "tools/lib/BundleMap.h"

using engine::AssetType;
using Map = engine::tools::BundleMap;

// "script/game" stands before "common" in the text although it sorts after it, so a parser that
// stored bundles in a sorted container would fail the order checks below.
TEST(BundleMap, ParsesBundlesInMapOrderWithTheirAssetsAndCopies) {
    const Map map = Map::Parse(R"({
        "platforms": ["Android", "WebGL"],
        "bundles": {
            "script/game": {"assets": [{"source": "lua/game", "path": "Assets/Lua", "pattern": "*.lua"}]},
            "common": {},
            "ui/main": {"dependencies": ["common", "script/game"],
                        "assets": [{"source": "ui/main.png", "type": "Sprite"}]}
        },
        "copy": [{"source": "Resources"}, {"source": "raw/a.bin", "dest": "raw/b.bin"}]
    })", "m.json");
    EXPECT_EQ(map.platforms, (std::vector<std::string>{"Android", "WebGL"}));
    // ASSERT rather than EXPECT, because the lines below index into the vector and must not run if
    // it is shorter.
    ASSERT_EQ(map.bundles.size(), 3u);
    EXPECT_EQ(map.bundles[0].name, "script/game");
    EXPECT_EQ(map.bundles[1].name, "common");
    EXPECT_EQ(map.bundles[0].assets[0].pattern, "*.lua");
    EXPECT_EQ(map.bundles[0].assets[0].path, "Assets/Lua");
    // With no "type" key the field stays unset, which leaves the builder to choose the type from
    // the file extension.
    EXPECT_FALSE(map.bundles[0].assets[0].type.has_value());
    EXPECT_EQ(map.bundles[2].dependencies, (std::vector<std::string>{"common", "script/game"}));
    EXPECT_EQ(map.bundles[2].assets[0].type, AssetType::Sprite);
    ASSERT_EQ(map.copies.size(), 2u);
    EXPECT_EQ(map.copies[0].dest, "Resources") << "dest defaults to source";
    EXPECT_EQ(map.copies[1].dest, "raw/b.bin");
    // An empty object is a valid map: no bundles, no copies, and Android as the platform.
    EXPECT_EQ(Map::Parse("{}", "empty").platforms, std::vector<std::string>{"Android"});
}

TEST(BundleMap, RefusesBadMapsWithClearErrors) {
    // Pairs a map with a fragment its error message must contain. The "res" case defines a single
    // bundle, yet collides with the reserved name "res/manifest".
    const std::pair<const char*, const char*> cases[] = {
        {"{", "not valid JSON"},
        {R"({"bundle": {}})", "unknown key \"bundle\""},
        {R"({"platforms": ["Linux"]})", "unknown platform 'Linux'"},
        {R"({"bundles": {"../x": {}}})", "bundle '../x'"},
        {R"({"bundles": {"ui/main.ab": {}}})", "may not contain \".ab\""},
        {R"({"bundles": {"res/manifest": {}}})", "reserved for the resource manifest"},
        {R"({"bundles": {"Android": {}}})", "reserved for the build manifest"},
        {R"({"bundles": {"ui": {}, "ui/main": {}}})", "bundle 'ui' is also the folder of bundle 'ui/main'"},
        {R"({"bundles": {"res": {}}})", "bundle 'res' is also the folder of bundle 'res/manifest'"},
        {R"({"bundles": {"a": {"dependencies": ["b"]}}})", "depends on 'b', which the map does not define"},
        {R"({"bundles": {"a": {"dependencies": ["a"]}}})", "depends on itself"},
        {R"({"bundles": {"a": {"assets": [{"source": "x", "type": "Picture"}]}}})", "unknown asset type 'Picture'"},
        {R"({"bundles": {"a": {"assets": [{"source": "x", "type": "Any"}]}}})", "unknown asset type 'Any'"},
        {R"({"bundles": {"a": {"assets": [{"source": "../secret"}]}}})", "stays inside its folder"},
        {R"({"bundles": {"a": {"assets": [{"source": "/etc/passwd"}]}}})", "stays inside its folder"},
        {R"({"bundles": {"a": {"assets": [{"path": "x"}]}}})", "needs \"source\""},
        {R"({"bundles": {"a": {"assets": {"source": "x"}}}})", "\"assets\" is not an array"},
        {R"({"copy": [{"source": "Resources", "dest": "../../etc"}]})", "stays inside its folder"},
    };
    // ADD_FAILURE records an accepted map and lets the loop go on, so one run reports each failing
    // case; the streamed text tells which.
    for (const auto& [text, expected] : cases) {
        try {
            Map::Parse(text, "m.json");
            ADD_FAILURE() << "accepted " << text;
        } catch (const engine::Error& e) {
            EXPECT_THAT(e.what(), ::testing::HasSubstr("bundle map 'm.json': ")) << text;
            EXPECT_THAT(e.what(), ::testing::HasSubstr(expected)) << text;
        }
    }
}
