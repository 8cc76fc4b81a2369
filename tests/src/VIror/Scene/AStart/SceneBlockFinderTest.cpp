/*
 * World files are written to a temporary directory, loaded into a finder and searched. The order
 * matters: the wrapper is built from the finder's own block and A* finder after loading, and
 * FindPath returns null until it is set. Callers use world cells, whatever the block's start. A
 * load that fails returns false and leaves the block without data.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "VIror/Core/AStart/AstartFinder.h"
#include "VIror/Scene/AStart/SceneBlock.h"
#include "VIror/Scene/AStart/SceneBlockFinder.h"
#include "VIror/Scene/AStart/seeker/ASeekerWarpper.h"
#include "common/EngineFixture.h"
#include "common/TempDir.h"
#include "common/WorldSceneData.h"
#include "engine/core/LogCapture.h"

using engine::Vector3Int;

class SceneBlockFinderTest : public testing_support::EngineTest {
protected:
    testing_support::TempDir dir;
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = (dir.Path() / name).string();
        // Binary mode keeps newline bytes unchanged, and the temporary stream closes at the end of
        // the statement, so the file is complete before its path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
};

TEST_F(SceneBlockFinderTest, LoadsWorldSceneDataAndSearchesThroughTheWrapperItIsGiven) {
    VIror::SceneBlockFinder finder;
    EXPECT_EQ(finder.FindPath({0, 0, 0}, {1, 0, 0}), nullptr) << "no wrapper yet";
    auto d = testing_support::WorldSceneData::Empty(-2, -2, 6, 5);
    d.sections = {{0}, {9, 0, 0, 3, 1, 1}, {0}};
    d.block.assign(d.block.size(), 1);  // every byte walkable for the plain wrapper
    ASSERT_TRUE(finder.LoadBlock(Write("world.bytes", d.Bytes())));
    EXPECT_EQ(finder.GetSceneBlock()->GetSize(), Vector3Int(6, 5, 0));
    // The search layer is the block's own array and not a copy.
    EXPECT_EQ(finder.GetAstartFinder()->GetLayer(), finder.GetSceneBlock()->GetBlockData());
    finder.SetSeekerWarpper(std::make_shared<VIror::ASeekerWarpper>(finder.GetSceneBlock(), finder.GetAstartFinder()));
    const auto path = finder.FindPath({-2, -2, 0}, {1, -2, 0});
    ASSERT_NE(path, nullptr);
    // Both ends count: x runs over -2, -1, 0 and 1.
    EXPECT_EQ(path->size(), 4u);
    EXPECT_EQ(path->back().x, 1);
    // Each search refills the list that earlier calls returned, so a caller who wants to keep a
    // path must copy it. The first result now holds the three cells of the second.
    EXPECT_EQ(finder.FindPath({-2, -2, 0}, {-2, 0, 0}), path) << "the same list object";
    EXPECT_EQ(path->size(), 3u);
}

TEST_F(SceneBlockFinderTest, AMissingOrDamagedAssetLeavesTheBlockEmpty) {
    engine::LogCapture log;
    VIror::SceneBlockFinder missing;
    EXPECT_FALSE(missing.LoadBlock((dir.Path() / "absent.bytes").string()));
    EXPECT_EQ(missing.GetSceneBlock()->GetBlockData(), nullptr);
    EXPECT_FALSE(log.Contains("SceneBlockFinder"));

    auto d = testing_support::WorldSceneData::Empty(0, 0, 4, 4);
    d.sections = {{3}};
    const std::string cut = Write("cut.bytes", d.Bytes().substr(0, 20));
    VIror::SceneBlockFinder damaged;
    // Clears what the absent file logged, so the single error counted below belongs to the damaged
    // one.
    log.Clear();
    EXPECT_FALSE(damaged.LoadBlock(cut));
    EXPECT_EQ(log.Count(engine::LogType::Error), 1u);
    EXPECT_TRUE(log.Contains(cut));
    EXPECT_EQ(damaged.GetSceneBlock()->GetBlockData(), nullptr);
}
