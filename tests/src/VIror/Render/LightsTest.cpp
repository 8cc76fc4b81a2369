// NightLight and URPGlobalControler over the engine's 2D lights.
#include <gtest/gtest.h>

#include <memory>

#include "VIror/Render/NightLight.h"
#include "VIror/Render/URPGlobalControler.h"
#include "common/EngineFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/render/Light2D.h"
#include "engine/render/Sprite.h"
#include "engine/render/Volume.h"

using namespace engine;
using VIror::NightLight;
using VIror::URPGlobalControler;

// The tests read night's fields directly and let the engine run whole frames, so each value
// checked is what Update left behind at the end of a frame.
class NightLightTest : public testing_support::EngineTest {};

TEST_F(NightLightTest, DriftsInStraightLinesBetweenRandomTargetsInItsRanges) {
    // A fixed seed makes the drawn targets and speeds repeat from run to run, so the number of
    // drifts counted below does not vary.
    Random::InitState(3);
    GameObject* go = GameObject::Create("lamp");
    go->GetTransform()->SetLocalPosition({1, 2, 3});
    auto* light = go->AddComponent<Light2D>();
    auto* night = go->AddComponent<NightLight>();
    Frames(1);  // the first frame draws the first target at once
    EXPECT_EQ(go->GetTransform()->GetLocalPosition(), Vector3(1, 2, 3)) << "no cookie: the object stays";
    EXPECT_GE(night->_targetIntensity, 0.45f);
    EXPECT_LE(night->_targetIntensity, 1.0f);
    EXPECT_GE(night->_speed, 0.7f);
    EXPECT_LE(night->_speed, 1.5f);
    float previousTarget = night->_targetIntensity;
    int targets = 0;
    for (int i = 0; i < 600; ++i) {
        const float before = night->_curIntensity;
        // The step is worked out before the frame runs, because a frame that ends a drift replaces
        // both the difference and the speed. One frame is 1/60 second: a difference of 0.3 at
        // speed 1.2 moves the intensity by 0.006.
        const float step = night->_diffIntensity * night->_speed / 60.0f;
        Frames(1);
        EXPECT_FLOAT_EQ(light->GetIntensity(), night->_curIntensity);
        // The intensity is a sum of many small float steps, so the bounds get a little slack.
        EXPECT_GE(night->_curIntensity, 0.45f - 1e-5f);
        EXPECT_LE(night->_curIntensity, 1.0f + 1e-5f);
        // A new target means a drift ended and another began within this frame, so the step
        // computed above need not match. Only frames that keep their target are held to the
        // straight line.
        if (night->_targetIntensity != previousTarget) {
            ++targets;
            previousTarget = night->_targetIntensity;
        } else {
            EXPECT_NEAR(night->_curIntensity - before, step, 1e-4f) << "a straight line at frame " << i;
        }
    }
    // 600 frames are ten seconds. Even at the lowest speed, 0.7, a drift lasts about 1.43 seconds,
    // which leaves room for about seven of them, so more than five holds for any draw of speeds.
    EXPECT_GT(targets, 5) << "each drift takes 1 / speed seconds";
}

TEST_F(NightLightTest, ACookieLightMovesToItsOwnPlaneAndNoLightDoesNothing) {
    Sprite cookie("cookie", Rect{0, 0, 4, 4});
    GameObject* go = GameObject::Create("lamp");
    go->GetTransform()->SetLocalPosition({1, 2, 3});
    go->AddComponent<Light2D>()->SetLightCookieSprite(&cookie);
    auto* night = go->AddComponent<NightLight>();
    night->_targetIntensity = 0.6f;
    Frames(1);
    // The whole local position is replaced, x and y included, not only the depth.
    EXPECT_EQ(go->GetTransform()->GetLocalPosition(), Vector3(0, 0, 0.01f));

    // With no Light2D on the object there is nothing to drive: the intensity is still 1 after
    // three frames, and running them must not fail.
    auto* alone = GameObject::Create("dark")->AddComponent<NightLight>();
    Frames(3);
    EXPECT_EQ(alone->_curIntensity, 1.0f);
    EXPECT_EQ(alone->GetLight(), nullptr);
}

class URPGlobalControlerTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        controler = GameObject::Create("lights")->AddComponent<URPGlobalControler>();
        global = GameObject::Create("global")->AddComponent<Light2D>();
        global->SetLightType(Light2DType::Global);
        bulb1 = GameObject::Create("b1")->AddComponent<Light2D>();
        bulb2 = GameObject::Create("b2")->AddComponent<Light2D>();
        auto gradient = std::make_shared<Gradient>();
        // Only colour keys are given. Halfway from blue to yellow each channel is 0.5, for
        // instance blue 1 + (0 - 1) * 0.5, and alpha reads 1 although its key list is empty.
        gradient->SetKeys({{Color(0, 0, 1), 0}, {Color(1, 1, 0), 1}}, {});
        controler->SetGlobalGradient(gradient);
        controler->SetGlobalLight(global);
        controler->AddBulbLight(bulb1);
        controler->AddBulbLight(bulb2);
    }
    URPGlobalControler* controler = nullptr;
    Light2D *global = nullptr, *bulb1 = nullptr, *bulb2 = nullptr;
};

TEST_F(URPGlobalControlerTest, ColourAndIntensityGoToTheBulbsOrTheGlobalLight) {
    controler->SetGlobalLightGradient(0.5f);
    controler->SetGlobalLightIntensity(0.3f);
    EXPECT_EQ(bulb1->GetColor(), Color(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(bulb2->GetIntensity(), 0.3f);
    EXPECT_EQ(global->GetIntensity(), 1.0f) << "without UseGlobalLight the global light is left alone";

    // The switch changes which lights are enabled and where later calls go. The grey set above
    // went to the bulbs alone, so the global light is still white.
    controler->SetUseGlobalLight(true);
    EXPECT_TRUE(global->IsEnabled());
    EXPECT_FALSE(bulb1->IsEnabled());
    EXPECT_FALSE(bulb2->IsEnabled());
    EXPECT_EQ(global->GetColor(), Color::White()) << "switching re-applies nothing";
    controler->SetGlobalLightIntensity(0.8f);
    EXPECT_EQ(global->GetIntensity(), 0.8f);
    EXPECT_EQ(bulb1->GetIntensity(), 0.3f);

    auto* late = GameObject::Create("b3")->AddComponent<Light2D>();
    controler->AddBulbLight(late);
    EXPECT_FALSE(late->IsEnabled()) << "a bulb added under UseGlobalLight starts disabled";
    // The count goes from three back to two, and the removed bulb is not enabled again on its way
    // out.
    controler->RemoveBulbLight(late);
    EXPECT_EQ(controler->GetBulbLightCount(), 2);
    EXPECT_FALSE(late->IsEnabled()) << "removing keeps its state";
}

TEST_F(URPGlobalControlerTest, MissingAndDestroyedLightsAreSkipped) {
    // With the switch on and no global light, the two setters that follow have no light to write
    // to and must simply return.
    controler->SetGlobalLight(nullptr);
    controler->SetUseGlobalLight(true);
    controler->SetGlobalLightIntensity(0.5f);
    controler->SetGlobalLightGradient(0.2f);
    // The bulb is destroyed while the controller still lists it. Later loops have to skip the dead
    // entry and go on to the second bulb, which is why the checks look at that one.
    Object::DestroyImmediate(bulb1->GetGameObject());
    controler->SetUseGlobalLight(false);
    controler->SetGlobalLightIntensity(0.4f);
    EXPECT_TRUE(bulb2->IsEnabled());
    EXPECT_EQ(bulb2->GetIntensity(), 0.4f);
}

TEST_F(URPGlobalControlerTest, ProfilesSwitchByNameAndUnknownNamesChangeNothing) {
    auto* volume = GameObject::Create("volume")->AddComponent<Volume>();
    VolumeProfile day("day"), night("night");
    controler->SetPostProcessVolume(volume);
    controler->AddNameVolumeProfile("day", &day);
    controler->AddNameVolumeProfile("night", &night);
    controler->SetVolumeProfileName("night");
    EXPECT_EQ(volume->GetProfile(), &night);
    // A refused name must not be stored either, or the getter would report a profile that the
    // volume does not show.
    controler->SetVolumeProfileName("dusk");
    EXPECT_EQ(volume->GetProfile(), &night);
    EXPECT_EQ(controler->GetVolumeProfileName(), "night");
}
