#pragma once
#include <memory>

#include "VIror/Core/Event/EventManager.h"
#include "engine/audio/VideoPlayer.h"
#include "engine/core/Behaviour.h"

namespace VIror {

// Turns the video player's notifications on its object into events for the scripts:
// "PrepareCompleted" and "LoopPointReached" (at each pass through the end), without data. The
// player is the one set on the component, else one added at creation. Notifications that come
// after the component was destroyed do nothing. Main thread only.
class VideoPlayerComp : public engine::Behaviour {
public:
    static constexpr const char* PrepareCompleted = "PrepareCompleted";
    static constexpr const char* LoopPointReached = "LoopPointReached";

    const char* GetTypeName() const override { return "VideoPlayerComp"; }
    EventManager* GetEventManager();
    engine::VideoPlayer* GetVPlayer() const { return vPlayer.Get(); }

    void Awake() override;
    void OnDestroy() override;

    engine::Ref<engine::VideoPlayer> vPlayer;

private:
    std::unique_ptr<EventManager> _eventManger;
    int m_preparedId = 0, m_loopId = 0;
};

}  // namespace VIror
