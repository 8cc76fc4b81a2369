/*
 * Drives the sound manager through clip loading, background music, 2D and 3D effects, the button
 * sound and destruction. Clips come from an in-memory provider through the asset manager, and the
 * sound manager caches them under the path followed by the bundle name. A new key is answered
 * after a frame and a cached one inside the call. Setting hold on the provider keeps loads open
 * until Answer(), which lets a test change its mind, destroy a target or destroy the manager while
 * a clip is still on its way.
 */
#include "VIror/Core/SoundManager.h"

#include <gmock/gmock.h>

#include "VIror/Core/AssetManager/AssetManager.h"
#include "common/EngineFixture.h"
#include "common/MemoryProvider.h"
#include "engine/core/GameObject.h"
#include "engine/core/LogCapture.h"
#include "engine/render/Camera.h"
#include "engine/ui/UIConfig.h"

using engine::AudioClip;
using testing_support::MemoryProvider;
using VIror::AssetManager;

class SoundManager : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        AssetManager::DestoryInstance();
        provider = std::make_shared<MemoryProvider>();
        AssetManager::Instance()->AddAssetProvider(provider, true);
        // The key is path plus bundle name: Get("sound", "Assets/a.wav") looks for
        // "Assets/a.wavsound". The provider takes the clip, and a and b are plain pointers kept
        // for comparison.
        a = provider->Add("Assets/a.wavsound", std::make_unique<AudioClip>("Assets/a.wav", 100, 1, 100));
        b = provider->Add("Assets/b.wavsound", std::make_unique<AudioClip>("Assets/b.wav", 100, 1, 100));
        provider->AddBroken("Assets/missing.wavsound");
        sound = VIror::SoundManager::Instance();
    }
    void TearDown() override {
        // The base teardown runs while the asset manager still exists, because a sound manager
        // being destroyed gives its claims back to it.
        EngineTest::TearDown();
        AssetManager::DestoryInstance();
    }
    // Gives -1 when the asset manager has no object for the key, which keeps that case apart from
    // 0, an object that nobody claims.
    int RefCount(const std::string& key) {
        auto* h = AssetManager::Instance()->GetAssetObject(key);
        return h ? h->GetRefCount() : -1;
    }
    std::shared_ptr<MemoryProvider> provider;
    AudioClip *a = nullptr, *b = nullptr;
    VIror::SoundManager* sound = nullptr;
};

TEST_F(SoundManager, StartsWithItsSourcesAndVolumes) {
    EXPECT_EQ(sound->GetGameObject()->GetName(), "SoundManager");
    ASSERT_NE(sound->GetMusicSource(), nullptr);
    ASSERT_NE(sound->GetEffectSource(), nullptr);
    EXPECT_NE(sound->GetMusicSource(), sound->GetEffectSource());
    EXPECT_FLOAT_EQ(sound->GetAudioVolumn(), 0.08f);
    EXPECT_FLOAT_EQ(sound->GetEffectVolumn(), 0.5f);
}

TEST_F(SoundManager, GetAnswersCachedKeysAtOnceAndNewKeysLater) {
    std::vector<std::pair<AudioClip*, std::string>> got;
    auto record = [&](AudioClip* clip, const std::string& key) { got.push_back({clip, key}); };
    sound->Get("sound", "Assets/a.wav", record);
    EXPECT_TRUE(got.empty());
    Frames(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], std::make_pair(a, std::string("Assets/a.wavsound")));
    sound->Get("sound", "Assets/a.wav", record);
    EXPECT_EQ(got.size(), 2u);  // inside the call
    Frames(2);
    EXPECT_EQ(RefCount("Assets/a.wavsound"), 1);  // the cache's one claim

    engine::LogCapture log;
    // A failed load still calls back, with a null clip, and is not cached. The log text says
    // PlayBackSound even though the request came through Get.
    sound->Get("sound", "Assets/missing.wav", record);
    Frames(1);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[2].first, nullptr);
    EXPECT_TRUE(log.Contains("PlayBackSound fail:Assets/missing.wavsound"));
    EXPECT_FALSE(sound->HasClip("Assets/missing.wavsound"));
}

TEST_F(SoundManager, OnlyTheLastBackgroundTrackAskedForPlays) {
    // Holding the answers keeps both loads open together, so the second request replaces the first
    // before either clip arrives.
    provider->hold = true;
    sound->PlayBackSound("sound", "Assets/a.wav", true);
    sound->PlayBackSound("sound", "Assets/b.wav", false);
    provider->Answer();
    Frames(1);
    engine::AudioSource* music = sound->GetMusicSource();
    EXPECT_EQ(music->GetClip(), b);
    EXPECT_TRUE(music->IsPlaying());
    // The loop flag belongs to the request that won: a asked for true, b for false.
    EXPECT_FALSE(music->GetLoop());
    EXPECT_FLOAT_EQ(music->GetVolume(), 0.08f);
    EXPECT_TRUE(sound->HasClip("Assets/a.wavsound"));  // cached, not played

    sound->SetAudioVolumn(0.3f);
    EXPECT_FLOAT_EQ(music->GetVolume(), 0.3f);

    // Stopping also drops the track's clip from the cache and clears the current key.
    sound->StopBackSound();
    EXPECT_FALSE(music->IsPlaying());
    EXPECT_FALSE(sound->HasClip("Assets/b.wavsound"));
    EXPECT_EQ(sound->GetBackSoundKey(), "");
}

TEST_F(SoundManager, StopWhileLoadingNeverStartsTheTrack) {
    provider->hold = true;
    sound->PlayBackSound("sound", "Assets/a.wav", true);
    // The load itself goes on, but its answer no longer matches a wanted track.
    sound->StopBackSound();
    provider->Answer();
    Frames(1);
    EXPECT_FALSE(sound->GetMusicSource()->IsPlaying());
    sound->PlayBackSound("", "Assets/a.wav", true);  // no bundle: nothing
    EXPECT_EQ(sound->GetBackSoundKey(), "");
}

TEST_F(SoundManager, EffectsUseTheVolumeOfTheirStart) {
    sound->Play2DEffect("sound", "Assets/a.wav");
    Frames(1);
    // Set after the first effect has started, so that one keeps 0.5 and only the next one gets
    // 0.9.
    sound->SetEffectVolumn(0.9f);
    ASSERT_EQ(sound->GetEffectSource()->GetOneShots().size(), 1u);
    EXPECT_FLOAT_EQ(sound->GetEffectSource()->GetOneShots()[0].volume, 0.5f);
    sound->Play2DEffect("sound", "Assets/a.wav");  // cached: plays at once
    ASSERT_EQ(sound->GetEffectSource()->GetOneShots().size(), 2u);
    EXPECT_FLOAT_EQ(sound->GetEffectSource()->GetOneShots()[1].volume, 0.9f);
    EXPECT_TRUE(sound->HasClip("Assets/a.wavsound"));  // effects stay cached
}

TEST_F(SoundManager, PointEffectsNeedATargetOrAMainCamera) {
    sound->Play3DEffect("sound", "Assets/b.wav", nullptr);
    EXPECT_TRUE(provider->asyncLoads.empty());  // nothing loaded

    engine::GameObject* target = engine::GameObject::Create("target");
    // The height of 5 shows that the sound is placed at the target.
    target->GetTransform()->SetPosition({2, 5, 0});
    sound->Play3DEffect("sound", "Assets/b.wav", target->GetTransform());
    Frames(1);
    engine::GameObject* shot = engine::GameObject::Find("One shot audio");
    ASSERT_NE(shot, nullptr);
    EXPECT_FLOAT_EQ(shot->GetTransform()->GetPosition().y, 5.0f);
    EXPECT_FLOAT_EQ(shot->GetComponent<engine::AudioSource>()->GetVolume(), 0.5f);

    // The target is destroyed between request and answer. The earlier shot goes too, or the search
    // by name below would find it.
    provider->hold = true;
    sound->Play3DEffect("sound", "Assets/a.wav", target->GetTransform());
    engine::Object::DestroyImmediate(target);
    engine::Object::DestroyImmediate(shot);
    provider->Answer();
    Frames(1);
    EXPECT_EQ(engine::GameObject::Find("One shot audio"), nullptr);  // the target went away
}

TEST_F(SoundManager, SetsTheDefaultButtonSound) {
    sound->SetButtonDefaultEffect("sound", "Assets/a.wav", 0.4f);
    Frames(1);
    EXPECT_EQ(engine::ui::UIConfig::GetButtonSound(), a);
    EXPECT_FLOAT_EQ(engine::ui::UIConfig::GetButtonSoundVolumeScale(), 0.4f);
}

TEST_F(SoundManager, DestructionReleasesTheCacheAndDropsLateAnswers) {
    // A null callback is allowed; the clip is just loaded into the cache.
    sound->Get("sound", "Assets/a.wav", nullptr);
    Frames(2);
    EXPECT_EQ(RefCount("Assets/a.wavsound"), 1);
    provider->hold = true;
    bool called = false;
    sound->Get("sound", "Assets/b.wav", [&](AudioClip*, const std::string&) { called = true; });
    // Destroying the object ends the manager with b still loading, and a's count falls from 1 to
    // 0. The sound pointer must not be used after this.
    engine::Object::DestroyImmediate(sound->GetGameObject());
    EXPECT_EQ(RefCount("Assets/a.wavsound"), 0);
    provider->Answer();
    Frames(2);
    EXPECT_FALSE(called);
    // It is 0 and not -1: the asset manager finished loading b, but nobody claimed it.
    EXPECT_EQ(RefCount("Assets/b.wavsound"), 0);  // no claim taken by the dead manager
}
