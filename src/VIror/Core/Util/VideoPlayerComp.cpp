/*
 * Passes two video player notifications on as events. Awake finds or adds the player and hooks one
 * handler for each notification, and OnDestroy unhooks them by the ids kept from Awake.
 */
#include "VIror/Core/Util/VideoPlayerComp.h"

#include "engine/core/GameObject.h"
#include "engine/lua/Register.h"

namespace VIror {

EventManager* VideoPlayerComp::GetEventManager() {
    // Made at first request, so a listener can subscribe before Awake has run.
    if (!_eventManger) _eventManger = std::make_unique<EventManager>();
    return _eventManger.get();
}

void VideoPlayerComp::Awake() {
    if (!vPlayer) vPlayer = GetGameObject()->AddComponent<engine::VideoPlayer>();
    // The handlers hold a Ref instead of this, so a late notification finds null and does nothing.
    engine::Ref<VideoPlayerComp> self(this);
    m_preparedId = vPlayer->AddPrepareCompleted([self](engine::VideoPlayer&) {
        if (VideoPlayerComp* comp = self.Get()) comp->GetEventManager()->DispatchEvent(PrepareCompleted);
    });
    m_loopId = vPlayer->AddLoopPointReached([self](engine::VideoPlayer&) {
        if (VideoPlayerComp* comp = self.Get()) comp->GetEventManager()->DispatchEvent(LoopPointReached);
    });
}

void VideoPlayerComp::OnDestroy() {
    // The player may have been destroyed first, and its handlers with it.
    if (engine::VideoPlayer* player = vPlayer.Get()) {
        player->RemoveHandler(m_preparedId);
        player->RemoveHandler(m_loopId);
    }
}

ENGINE_REGISTER(VideoPlayerComp) {
    using V = VideoPlayerComp;
    engine::lua::Class<V>("VIror.VideoPlayerComp").Base<engine::Behaviour>()
        .Constant("PrepareCompleted", std::string(V::PrepareCompleted))
        .Constant("LoopPointReached", std::string(V::LoopPointReached))
        .Property("EventManager", &V::GetEventManager)
        .Property("VPlayer", &V::GetVPlayer);
}

}  // namespace VIror
