// Posing: bone world transforms, timelines at and between keys, skins and their combination,
// attachment swaps and bounds, on the small fixture figure.
#include "engine/skeleton/Skeleton.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "common/FigureSkeleton.h"
#include "engine/base/Error.h"
#include "engine/skeleton/SkeletonDataAsset.h"

using namespace engine;

namespace {

struct WorldCase {
    const char* what;
    float skeletonScaleX, bodyRotation;
    float a, b, c, d, x, y;  // of the arm
};

TEST(SkeletonTest, BoneWorldTransformsMatchHandComputedValues) {
    const WorldCase cases[] = {
        {"setup pose", 1, 0, 0, -1, 2, 0, 5, 10},
        {"mirrored by negative scale", -1, 0, 0, 1, 2, 0, -5, 10},
        {"parent turned 90 degrees", 1, 90, -2, 0, 0, -1, 0, 15},
    };
    auto asset = skeleton_test::Figure();
    for (const WorldCase& c : cases) {
        SCOPED_TRACE(c.what);
        Skeleton s(asset->GetSkeletonData());
        s.scaleX = c.skeletonScaleX;
        s.FindBone("body")->rotation = c.bodyRotation;
        s.UpdateWorldTransform();
        const Bone& arm = *s.FindBone("arm");
        EXPECT_NEAR(arm.a, c.a, 1e-5f);
        EXPECT_NEAR(arm.b, c.b, 1e-5f);
        EXPECT_NEAR(arm.c, c.c, 1e-5f);
        EXPECT_NEAR(arm.d, c.d, 1e-5f);
        EXPECT_NEAR(arm.worldX, c.x, 1e-5f);
        EXPECT_NEAR(arm.worldY, c.y, 1e-5f);
        float wx = 0, wy = 0;
        arm.LocalToWorld(1, 0, wx, wy);  // one unit along the arm: twice as far, as it is stretched
        EXPECT_NEAR(wx, c.x + c.a, 1e-5f);
        EXPECT_NEAR(wy, c.y + c.c, 1e-5f);
    }
    Skeleton s(asset->GetSkeletonData());
    s.FindBone("body")->rotation = 90;
    s.UpdateWorldTransform();
    EXPECT_NEAR(std::fabs(s.FindBone("arm")->GetWorldRotationX()), 180, 1e-4f);  // +180 or -180
    EXPECT_NEAR(s.FindBone("arm")->GetWorldScaleX(), 2, 1e-5f);
    EXPECT_EQ(s.GetRootBone()->GetName(), "root");
    EXPECT_EQ(s.FindBone("nope"), nullptr);
}

TEST(SkeletonTest, TimelinesAtAndBetweenKeys) {
    auto asset = skeleton_test::Figure();
    const SkeletonData& data = *asset->GetSkeletonData();
    Skeleton s(asset->GetSkeletonData());
    struct Case {
        const char* animation;
        float time;
        float rotation, x, armScaleX, armScaleY, armAlpha;
    };
    const Case cases[] = {
        {"idle", 0, 0, 0, 2, 1, 1},      {"idle", 0.25f, 22.5f, 0, 2, 1, 1}, {"idle", 1, 90, 0, 2, 1, 1},
        {"idle", 5, 90, 0, 2, 1, 1},     // past the last key: its value
        {"walk", 0.25f, 0, 0, 2.5f, 1.5f, 0.75f},  // stepped translate holds its key
        {"walk", 0.5f, 0, 10, 3, 2, 0.5f}, {"walk", 0.75f, 0, 15, 3.5f, 2.5f, 0.25f},
        {"walk", 1, 0, 20, 4, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.animation) + " at " + std::to_string(c.time));
        s.SetToSetupPose();
        data.FindAnimation(c.animation)->Apply(s, -1, c.time, 1);
        EXPECT_NEAR(s.FindBone("body")->rotation, c.rotation, 1e-4f);
        EXPECT_NEAR(s.FindBone("body")->x, c.x, 1e-4f);
        EXPECT_NEAR(s.FindBone("body")->y, 10, 1e-4f);  // setup y plus the keyed 0
        EXPECT_NEAR(s.FindBone("arm")->scaleX, c.armScaleX, 1e-4f);
        EXPECT_NEAR(s.FindBone("arm")->scaleY, c.armScaleY, 1e-4f);
        EXPECT_NEAR(s.FindSlot("arm")->color.a, c.armAlpha, 1e-4f);
    }
    // Half a mix: halfway between the pose it finds and the keyed one.
    s.SetToSetupPose();
    data.FindAnimation("idle")->Apply(s, -1, 1, 0.5f);
    EXPECT_NEAR(s.FindBone("body")->rotation, 45, 1e-4f);
}

// Timelines with the same key times share one key search; each keeps its own values and curves.
TEST(SkeletonTest, TimelinesSharingKeyTimesKeepTheirOwnValuesAndCurves) {
    auto asset = SkeletonDataAsset::Parse(R"({
      "bones": [{"name": "root"}, {"name": "a", "parent": "root"}, {"name": "b", "parent": "root", "rotation": 10}],
      "animations": [{"name": "sway", "bones": {
        "a": {"rotate": [{"time": 0, "value": 0}, {"time": 1, "value": 40}, {"time": 2, "value": 0}],
              "translate": [{"time": 0, "x": 0, "y": 0, "curve": "stepped"}, {"time": 1, "x": 8, "y": 4}, {"time": 2}]},
        "b": {"rotate": [{"time": 0, "value": 20, "curve": "stepped"}, {"time": 1, "value": 60}, {"time": 2, "value": 20}],
              "scale": [{"time": 0, "x": 1, "y": 1}, {"time": 1, "x": 3, "y": 5}, {"time": 2}]}}}]})",
                                          "shared.skel.json", nullptr);
    const SkeletonData& data = *asset->GetSkeletonData();
    Skeleton s(asset->GetSkeletonData());
    const struct {
        float time, aRotation, aX, bRotation, bScaleY;
    } cases[] = {{0, 0, 0, 30, 1}, {0.5f, 20, 0, 30, 3}, {1.5f, 20, 4, 50, 3}, {2, 0, 0, 30, 1}, {3, 0, 0, 30, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        s.SetToSetupPose();
        data.FindAnimation("sway")->Apply(s, -1, c.time, 1);
        EXPECT_NEAR(s.FindBone("a")->rotation, c.aRotation, 1e-4f);
        EXPECT_NEAR(s.FindBone("a")->x, c.aX, 1e-4f);
        EXPECT_NEAR(s.FindBone("b")->rotation, c.bRotation, 1e-4f);
        EXPECT_NEAR(s.FindBone("b")->scaleY, c.bScaleY, 1e-4f);
    }
}

TEST(SkeletonTest, AttachmentKeysSetOnlyWhenPassed) {
    auto asset = skeleton_test::Figure();
    const Animation& walk = *asset->GetSkeletonData()->FindAnimation("walk");
    Skeleton s(asset->GetSkeletonData());
    ASSERT_TRUE(s.SetSkin("red"));
    walk.Apply(s, -1, 0.25f, 1);
    ASSERT_TRUE(s.FindSlot("hat")->GetAttachment());
    // A swap by hand between keys stays until a key is passed.
    s.SetAttachment("hat", nullptr);
    walk.Apply(s, 0.25f, 0.4f, 1);
    EXPECT_FALSE(s.FindSlot("hat")->GetAttachment());
    s.SetAttachment("hat", s.GetAttachment("hat", "hat"));
    walk.Apply(s, 0.4f, 0.6f, 1);  // passes the key that empties the slot
    EXPECT_FALSE(s.FindSlot("hat")->GetAttachment());
    walk.Apply(s, 0.9f, 0.1f, 1);  // wrapped round: the key at 0 is passed again
    EXPECT_TRUE(s.FindSlot("hat")->GetAttachment());
}

TEST(SkeletonTest, SkinsSwapAttachmentsByNameAndCombine) {
    auto asset = skeleton_test::Figure();
    Skeleton s(asset->GetSkeletonData());
    // No skin: only the default skin's attachments; the hat's setup attachment is in no skin yet.
    EXPECT_EQ(s.FindSlot("body")->GetAttachment()->name, "body");
    EXPECT_FALSE(s.FindSlot("hat")->GetAttachment());
    EXPECT_FALSE(s.SetSkin("nope"));
    ASSERT_TRUE(s.SetSkin("red"));  // first skin: setup attachments it has are attached
    ASSERT_TRUE(s.FindSlot("hat")->GetAttachment());
    EXPECT_FLOAT_EQ(s.FindSlot("hat")->GetAttachment()->u0, 0);
    ASSERT_TRUE(s.SetSkin("blue"));  // attachments of the old skin are swapped by name
    EXPECT_FLOAT_EQ(s.FindSlot("hat")->GetAttachment()->u0, 0.5f);
    EXPECT_EQ(s.FindSlot("arm")->GetAttachment()->name, "arm");  // default skin's, kept

    const SkeletonData& data = *asset->GetSkeletonData();
    auto combined = std::make_shared<Skin>("CombineSkin");
    combined->AddSkin(*data.FindSkin("red"));
    combined->AddSkin(*data.FindSkin("blue"));
    EXPECT_EQ(combined->GetAttachmentCount(), 2);  // blue's hat replaced red's; blue's arm2
    EXPECT_FLOAT_EQ((*combined->GetAttachment(2, "hat"))->u0, 0.5f);
    combined->Clear();
    EXPECT_EQ(combined->GetAttachmentCount(), 0);
    combined->AddSkin(*data.FindSkin("red"));
    Skeleton t(asset->GetSkeletonData());
    t.SetSkin(combined);
    t.SetSlotsToSetupPose();
    ASSERT_TRUE(t.FindSlot("hat")->GetAttachment());
    EXPECT_FLOAT_EQ(t.FindSlot("hat")->GetAttachment()->u0, 0);
    EXPECT_TRUE(t.GetAttachment("arm", "arm"));  // falls back to the default skin
    EXPECT_FALSE(t.GetAttachment("arm", "arm2"));
}

TEST(SkeletonTest, SetAttachmentAnswersTheOldNameAndRefusesBadSlots) {
    auto asset = skeleton_test::Figure();
    Skeleton s(asset->GetSkeletonData());
    const auto arm = s.FindSlot("arm")->GetAttachment();
    EXPECT_EQ(s.SetAttachment("hat", arm), "");  // the slot held nothing
    EXPECT_EQ(s.FindSlot("hat")->GetAttachment(), arm);
    EXPECT_EQ(s.SetAttachment("hat", nullptr), "arm");  // none empties it
    EXPECT_FALSE(s.FindSlot("hat")->GetAttachment());
    try {
        s.SetAttachment(nullptr, arm);
        FAIL() << "a null slot name was taken";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "slotName cannot be null.");
    }
    try {
        s.SetAttachment("sleeve", arm);
        FAIL() << "an unknown slot was taken";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Slot not found: sleeve");
    }
}

TEST(SkeletonTest, BoundsCoverTheAttachedRegions) {
    auto asset = skeleton_test::Figure();
    Skeleton s(asset->GetSkeletonData());
    s.UpdateWorldTransform();
    // Body 8 x 12 around (0, 10); the arm's 4 x 2 stretched twice along the turned bone at (5, 10).
    SkeletonBounds b = s.GetBounds();
    EXPECT_NEAR(b.x, -4, 1e-4f);
    EXPECT_NEAR(b.y, 4, 1e-4f);
    EXPECT_NEAR(b.width, 10, 1e-4f);
    EXPECT_NEAR(b.height, 12, 1e-4f);
    s.SetAttachment("body", nullptr);
    s.SetAttachment("arm", nullptr);
    b = s.GetBounds();
    EXPECT_EQ(b.width, 0);
    EXPECT_EQ(b.height, 0);
}

}  // namespace
