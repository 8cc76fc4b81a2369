/*
 * Tests WAV decoding and the playback clock of an audio source, judging by reported state rather
 * than by sound. The clip tests parse generated bytes and compare the format or the error text.
 * The source tests put a component on a game object and advance time in frames of 0.25 seconds, so
 * the 1-second clip lasts four frames. A source counts as a user of its clip until it is
 * destroyed.
 */
#include "engine/audio/AudioSource.h"

#include <gmock/gmock.h>

#include "common/EngineFixture.h"
#include "common/Wav.h"
#include "engine/assets/AssetFactory.h"
#include "engine/base/Error.h"
#include "engine/core/GameObject.h"
#include "engine/lua/Registry.h"

using engine::AudioClip;
using testing_support::MakeWav;

namespace {
// Lets CreateAsset run for an asset that depends on no others: each lookup answers null. The name
// is a member because GetSourceName returns a reference, which must stay valid after the call.
struct NoContext : engine::AssetLoadContext {
    engine::Asset* Load(const std::string&, engine::AssetType) override { return nullptr; }
    const std::string& GetSourceName() const override { return name; }
    std::string name = "test";
};
}  // namespace

TEST(AudioClip, ReadsFormatAndLengthFromWav) {
    NoContext context;
    auto asset = engine::detail::CreateAsset(engine::AssetType::AudioClip, "Assets/Sound/bgm.wav",
                                             MakeWav(8000, 2, 12000), context);
    auto* clip = dynamic_cast<AudioClip*>(asset.get());
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->GetFrequency(), 8000);
    EXPECT_EQ(clip->GetChannels(), 2);
    EXPECT_EQ(clip->GetSamples(), 12000);
    // 12000 samples at 8000 a second give 1.5 seconds; the two channels do not double the length.
    EXPECT_FLOAT_EQ(clip->GetLength(), 1.5f);
    EXPECT_EQ(clip->GetName(), "bgm");
    EXPECT_NE(engine::lua::Registry::Get().FindByPath("engine.AudioClip"), nullptr);
    EXPECT_NE(engine::lua::Registry::Get().FindByPath("engine.AudioSource"), nullptr);
}

TEST(AudioClip, RejectsDamagedFiles) {
    const std::string good = MakeWav(8000, 1, 100);
    struct Case {
        const char* name;
        std::string bytes;
        const char* fragment;
    };
    // Cutting 10 bytes leaves a data chunk that declares more than is there. In the usual WAV
    // layout the first 36 bytes are a 12-byte RIFF header and a 24-byte format chunk, so that cut
    // ends just before the data chunk.
    const Case cases[] = {
        {"Empty", "", "not a RIFF WAVE"},
        {"NotWave", "RIFF\x04\0\0\0AVI ", "not a RIFF WAVE"},
        {"Truncated", good.substr(0, good.size() - 10), "past the end"},
        {"NoData", good.substr(0, 36), "no data chunk"},
    };
    for (const Case& c : cases) {
        try {
            AudioClip::FromWav("Assets/x.wav", c.bytes);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const engine::Error& e) {
            EXPECT_THAT(e.what(), testing::HasSubstr(c.fragment)) << c.name;
            EXPECT_THAT(e.what(), testing::HasSubstr("Assets/x.wav")) << c.name;
        }
    }
}

class AudioSource : public testing_support::EngineTest {
protected:
    AudioClip clip{"Assets/one.wav", 100, 1, 100};  // 1 second
    engine::AudioSource* source = nullptr;
    void SetUp() override {
        EngineTest::SetUp();
        engine::Time::UseFixedStep(0.25f);
        source = engine::GameObject::Create("speaker")->AddComponent<engine::AudioSource>();
    }
};

TEST_F(AudioSource, PlaysToTheEndOrLoops) {
    source->SetClip(&clip);
    EXPECT_EQ(clip.GetUserCount(), 1);
    source->Play();
    EXPECT_TRUE(source->IsPlaying());
    Frames(2);
    EXPECT_FLOAT_EQ(source->GetTime(), 0.5f);
    Frames(2);
    EXPECT_FALSE(source->IsPlaying());

    source->SetLoop(true);
    source->Play();
    // Five frames make 1.25 seconds, so the clip wraps once and stands at 0.25.
    Frames(5);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_FLOAT_EQ(source->GetTime(), 0.25f);

    source->Pause();
    EXPECT_FALSE(source->IsPlaying());
    // Frames go by during the pause, yet the position holds. UnPause carries on from there,
    // whereas Stop returns it to 0.
    Frames(2);
    EXPECT_FLOAT_EQ(source->GetTime(), 0.25f);
    source->UnPause();
    Frames(1);
    EXPECT_FLOAT_EQ(source->GetTime(), 0.5f);
    source->Stop();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_FLOAT_EQ(source->GetTime(), 0.0f);

    // The object goes at once, without waiting for a frame, so the clip's user count can be
    // checked on the next line.
    engine::Object::DestroyImmediate(source->GetGameObject());
    EXPECT_EQ(clip.GetUserCount(), 0);
}

TEST_F(AudioSource, SettingsAreClampedAndPlayNeedsAClip) {
    source->SetVolume(3.0f);
    source->SetSpatialBlend(-1.0f);
    EXPECT_FLOAT_EQ(source->GetVolume(), 1.0f);
    EXPECT_FLOAT_EQ(source->GetSpatialBlend(), 0.0f);
    // No clip has been set, so Play leaves the source stopped instead of throwing.
    source->Play();
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioSource, OneShotsPlayOverTheClipUntilTheirEnd) {
    source->SetVolume(0.5f);
    source->PlayOneShot(&clip, 0.5f);
    ASSERT_EQ(source->GetOneShots().size(), 1u);
    // The source volume scales the one-shot volume: 0.5 * 0.5 = 0.25. One-shots run apart from the
    // main clip, so IsPlaying stays false.
    EXPECT_FLOAT_EQ(source->GetOneShots()[0].volume, 0.25f);
    EXPECT_FALSE(source->IsPlaying());
    // Three frames reach 0.75 seconds and the entry remains; the fourth reaches the clip's end at
    // 1.0 and removes it.
    Frames(3);
    EXPECT_EQ(source->GetOneShots().size(), 1u);
    Frames(1);
    EXPECT_TRUE(source->GetOneShots().empty());
}

TEST_F(AudioSource, ClipAtAPointPlaysPositionedAndGoesAway) {
    engine::AudioSource* at = engine::AudioSource::PlayClipAtPoint(&clip, {3, 4, 0}, 0.7f);
    ASSERT_NE(at, nullptr);
    // The object is destroyed when the clip ends, after which the raw pointer must not be used.
    // The Ref can still be asked and then reads as empty.
    engine::Ref<engine::GameObject> go(at->GetGameObject());
    EXPECT_EQ(go->GetName(), "One shot audio");
    EXPECT_FLOAT_EQ(go->GetTransform()->GetPosition().x, 3.0f);
    EXPECT_FLOAT_EQ(at->GetSpatialBlend(), 1.0f);
    EXPECT_FLOAT_EQ(at->GetVolume(), 0.7f);
    EXPECT_TRUE(at->IsPlaying());
    Frames(4);
    EXPECT_FALSE(go);
    EXPECT_EQ(engine::AudioSource::PlayClipAtPoint(nullptr, {}, 1.0f), nullptr);
}
