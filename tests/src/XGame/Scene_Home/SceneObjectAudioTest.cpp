/*
 * Drives a SceneObjectAudio component through its back sound and 2D effect calls, with an
 * in-memory provider answering the clip loads. A request sets the sound key at once, while the
 * clip reaches the audio source only when its load completes, so the tests run frames before they
 * look at the source. The key is the path followed by the first argument: "sound" with
 * "Assets/a.wav" gives "Assets/a.wavsound", the name the provider must hold. A repeated key is
 * ignored, and a stop clears the key, which lets the same sound be asked for again.
 */
#include <gtest/gtest.h>

#include "VIror/Core/AssetManager/AssetManager.h"
#include "VIror/Core/SoundManager.h"
#include "XGame/Scene_Home/SceneObjectAudio.h"
#include "common/EngineFixture.h"
#include "common/MemoryProvider.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"

using engine::AudioClip;
using VIror::AssetManager;
using VIror::SceneObjectAudio;

class SceneObjectAudioTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Drops the asset manager's instance so that the next Instance() call starts anew and
        // clips come from this test's provider. The provider has to be added before any sound is
        // requested.
        AssetManager::DestoryInstance();
        provider = std::make_shared<testing_support::MemoryProvider>();
        AssetManager::Instance()->AddAssetProvider(provider, true);
        a = provider->Add("Assets/a.wavsound", std::make_unique<AudioClip>("Assets/a.wav", 100, 1, 100));
        b = provider->Add("Assets/b.wavsound", std::make_unique<AudioClip>("Assets/b.wav", 100, 1, 100));
        audio = engine::GameObject::Create("House")->AddComponent<SceneObjectAudio>();
        source = audio->GetAudioSource();
    }
    void TearDown() override {
        EngineTest::TearDown();
        AssetManager::DestoryInstance();
    }
    std::shared_ptr<testing_support::MemoryProvider> provider;
    // Plain pointers for comparing with the source's clip; the clips themselves were handed to the
    // provider.
    AudioClip *a = nullptr, *b = nullptr;
    SceneObjectAudio* audio = nullptr;
    engine::AudioSource* source = nullptr;
};

TEST_F(SceneObjectAudioTest, OwnsAFully3DSource) {
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->GetSpatialBlend(), 1);
    EXPECT_EQ(audio->GetBackSoundKey(), "");
}

TEST_F(SceneObjectAudioTest, BackSoundPlaysOnceAndTheSameRequestChangesNothing) {
    audio->PlayBackSound("sound", "Assets/a.wav", true);
    EXPECT_EQ(audio->GetBackSoundKey(), "Assets/a.wavsound");
    // The key is already set above, before a frame has run; the clip and the playing state need
    // these frames.
    Frames(2);
    EXPECT_EQ(source->GetClip(), a);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_TRUE(source->GetLoop());
    // Same key but loop false: the loop flag is not part of the comparison, so the source keeps
    // looping.
    audio->PlayBackSound("sound", "Assets/a.wav", false);
    EXPECT_TRUE(source->GetLoop());  // the second call did nothing
    audio->SetAudioVolume(0.5f);
    EXPECT_FLOAT_EQ(source->GetVolume(), 0.5f);
    audio->StopBackSound();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(source->GetClip(), nullptr);
    EXPECT_EQ(audio->GetBackSoundKey(), "");
    // A stop also gives up the sound manager's entry under that key, besides emptying the source.
    EXPECT_FALSE(VIror::SoundManager::Instance()->HasClip("Assets/a.wavsound"));
}

TEST_F(SceneObjectAudioTest, LateLoadsOfOlderRequestsPlayNothing) {
    // Loads stay unanswered until Answer(), so the request for a is already superseded by b when
    // both complete. The later request must win whatever the completions bring.
    provider->hold = true;
    audio->PlayBackSound("sound", "Assets/a.wav", false);
    audio->PlayBackSound("sound", "Assets/b.wav", false);
    provider->Answer();
    Frames(2);
    EXPECT_EQ(source->GetClip(), b);
    // A stop while a load is in flight: its completion plays nothing.
    audio->StopBackSound();
    audio->PlayBackSound("sound", "Assets/a.wav", false);
    audio->StopBackSound();
    provider->Answer();
    Frames(2);
    EXPECT_EQ(source->GetClip(), nullptr);
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(SceneObjectAudioTest, AFailedClipKeepsItsKeyUntilStop) {
    provider->AddBroken("Assets/missing.wavsound");
    audio->PlayBackSound("sound", "Assets/missing.wav", true);
    Frames(2);
    EXPECT_EQ(source->GetClip(), nullptr);
    EXPECT_EQ(audio->GetBackSoundKey(), "Assets/missing.wavsound");
    // Empties the record of loads, so an entry found below could only come from the second
    // request. A failed key that was not kept would start a new load on each call.
    provider->asyncLoads.clear();
    audio->PlayBackSound("sound", "Assets/missing.wav", true);
    EXPECT_TRUE(provider->asyncLoads.empty());  // the same key again does nothing
    audio->StopBackSound();
    EXPECT_EQ(audio->GetBackSoundKey(), "");
}

TEST_F(SceneObjectAudioTest, TwoDEffectsUseTheOwnSourceAtTheObjectVolume) {
    audio->SetAudioVolume(0.25f);
    audio->play2DEffect("sound", "Assets/a.wav");
    // The effect also loads asynchronously; the one-shot appears after these frames, at 0.25 *
    // 0.25 = 0.0625.
    Frames(2);
    ASSERT_EQ(source->GetOneShots().size(), 1u);
    EXPECT_EQ(source->GetOneShots()[0].clip.Get(), a);
    // The call's scale is AudioVolume, on top of the source's own volume (also AudioVolume).
    EXPECT_FLOAT_EQ(source->GetOneShots()[0].volume, 0.25f * 0.25f);
}
