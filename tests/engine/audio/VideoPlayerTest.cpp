/*
 * Follows a video player through preparing, playing, looping and failing, on a clock of 0.25
 * seconds a frame. The fixture's three handlers append to one list in the order they are called,
 * so a test can compare the whole sequence of events. Preparing takes a frame of its own before
 * playback time starts to run.
 */
#include "engine/audio/VideoPlayer.h"

#include <gmock/gmock.h>

#include "common/EngineFixture.h"
#include "common/TempDir.h"
#include "engine/core/GameObject.h"

class VideoPlayer : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Time::UseFixedStep(0.25f);
        player = engine::GameObject::Create("screen")->AddComponent<engine::VideoPlayer>();
        player->AddPrepareCompleted([this](engine::VideoPlayer&) { events.push_back("prepared"); });
        player->AddLoopPointReached([this](engine::VideoPlayer&) { events.push_back("loop"); });
        player->AddErrorReceived([this](engine::VideoPlayer&, const std::string& why) { events.push_back("error " + why); });
    }
    engine::VideoClip clip{"intro", 0.5};
    engine::VideoPlayer* player = nullptr;
    std::vector<std::string> events;
};

TEST_F(VideoPlayer, PreparesThenPlaysToTheLoopPoint) {
    player->SetClip(&clip);
    player->Prepare();
    EXPECT_FALSE(player->IsPrepared());
    Frames(1);
    EXPECT_TRUE(player->IsPrepared());
    EXPECT_FALSE(player->IsPlaying());
    player->Play();
    // Two frames cover the 0.5-second clip, and without looping the player stops at that point.
    Frames(2);
    EXPECT_THAT(events, testing::ElementsAre("prepared", "loop"));
    EXPECT_FALSE(player->IsPlaying());
}

TEST_F(VideoPlayer, ALoopingVideoReachesItsLoopPointEachPass) {
    player->SetClip(&clip);
    player->SetLooping(true);
    player->Play();  // prepares first
    // One frame prepares; the next six make 1.5 seconds, which is three passes of the 0.5-second
    // clip.
    Frames(1 + 6);
    EXPECT_THAT(events, testing::ElementsAre("prepared", "loop", "loop", "loop"));
    EXPECT_TRUE(player->IsPlaying());
    player->Stop();
    EXPECT_FALSE(player->IsPrepared());
    EXPECT_DOUBLE_EQ(player->GetTime(), 0.0);
}

TEST_F(VideoPlayer, SourcesThatCannotBeOpenedReportAnError) {
    testing_support::TempDir dir;
    const std::string file = dir.Write("movie.bin", "x");
    const char* bad[] = {"", "http://example.invalid/a.mp4", "/no/such/file.mp4"};
    for (const char* url : bad) {
        // Clearing first makes the count of 1 mean that this address alone gave exactly one error.
        events.clear();
        player->SetUrl(url);
        player->Play();
        Frames(1);
        ASSERT_EQ(events.size(), 1u) << url;
        EXPECT_THAT(events[0], testing::StartsWith("error")) << url;
        EXPECT_FALSE(player->IsPlaying());
    }
    events.clear();
    // The one-byte file is no video, yet it is accepted, and its length comes from SetUrlLength.
    // One frame prepares it and one frame of 0.25 seconds plays it through.
    player->SetUrl("file://" + file);
    player->SetUrlLength(0.25);
    player->Play();
    Frames(2);
    EXPECT_THAT(events, testing::ElementsAre("prepared", "loop"));
}
