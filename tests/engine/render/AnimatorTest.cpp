/*
 * Checks that parameter names hash to a fixed int and that bool parameters can be set and read by
 * hash or by name. Setting the parameter named in lookParameter puts trueSprite or falseSprite on
 * the SpriteRenderer of the same object. The test owns both sprites and gives the Animator raw
 * pointers.
 */
#include <gtest/gtest.h>

#include "common/EngineFixture.h"
#include "engine/core/GameObject.h"
#include "engine/render/Animator.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"

using engine::Animator;

TEST(Animator, HashIsFnv1aOfTheNameAsSignedInt) {
    // With no characters to mix in, the result is the FNV offset basis, which exceeds INT_MAX and
    // so becomes -2128831035.
    EXPECT_EQ(Animator::StringToHash(""), static_cast<int>(2166136261u));
    EXPECT_EQ(Animator::StringToHash("a"), static_cast<int>(0xe40c292cu));
    EXPECT_EQ(Animator::StringToHash("ArrowState"), Animator::StringToHash(std::string("Arrow") + "State"));
    EXPECT_NE(Animator::StringToHash("ArrowState"), Animator::StringToHash("arrowState"));
}

class AnimatorLook : public testing_support::EngineTest {};

TEST_F(AnimatorLook, BoolParameterByHashDrivesTheLookSprite) {
    auto* go = engine::GameObject::Create("arrow");
    auto* r = go->AddComponent<engine::SpriteRenderer>();
    auto* a = go->AddComponent<Animator>();
    auto goodSprite = std::make_unique<engine::Sprite>("good", engine::Rect{0, 0, 1, 1});
    auto badSprite = std::make_unique<engine::Sprite>("bad", engine::Rect{0, 0, 1, 1});
    engine::Sprite* good = goodSprite.get();
    engine::Sprite* bad = badSprite.get();
    a->lookParameter = "ArrowState";
    a->trueSprite = good;
    a->falseSprite = bad;
    int id = Animator::StringToHash("ArrowState");
    EXPECT_FALSE(a->GetBool(id));  // never set
    a->SetBool(id, true);
    // Set by hash and read by name, so both overloads must reach one stored value.
    EXPECT_TRUE(a->GetBool("ArrowState"));
    EXPECT_EQ(r->GetSprite(), good);
    a->SetBool("ArrowState", false);
    EXPECT_EQ(r->GetSprite(), bad);
    a->SetBool("Other", true);  // other parameters keep the look
    EXPECT_EQ(r->GetSprite(), bad);
    EXPECT_TRUE(a->GetBool("Other"));
    EXPECT_FALSE(a->GetBool(id));
}
