#include "engine/core/Engine.h"

#include <mutex>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/GUI.h"
#include "engine/core/Time.h"
#include "engine/core/detail/World.h"

namespace engine {

namespace {
// The frame loop's own state: its phases, whether it runs, and the work posted from other threads.
struct LoopState {
    std::function<void()> input, render;
    void (*draw)() = nullptr;
    bool running = true;
    std::mutex postMutex;
    std::vector<std::function<void()>> posted;
};
LoopState& Loop() {
    static LoopState loop;
    return loop;
}

template <class F>
void ForEachBehaviour(F&& f) {
    auto& list = detail::World::Get().behaviours;
    const size_t n = list.size();  // behaviours created during the walk wait for the next frame
    for (size_t i = 0; i < n; ++i) {
        Behaviour* b = list[i];
        if (b && b->IsActiveAndEnabled()) f(b);
    }
}

void DestroyEverything() {
    auto& w = detail::World::Get();
    // Roots first: each takes its children along.
    while (!w.objects.empty()) {
        GameObject* go = w.objects.begin()->second.get();
        Object::DestroyImmediate(go->GetTransform()->GetRoot()->GetGameObject());
    }
    detail::PendingDestroys().clear();
    w.CompactBehaviours();
}
}  // namespace

void Engine::SetInputPhase(std::function<void()> p) { Loop().input = std::move(p); }
void Engine::SetRenderPhase(std::function<void()> p) { Loop().render = std::move(p); }
void Engine::SetDrawPhase(void (*draw)()) { Loop().draw = draw; }
bool Engine::IsRunning() { return Loop().running; }

void Engine::Post(std::function<void()> fn) {
    std::lock_guard lock(Loop().postMutex);
    Loop().posted.push_back(std::move(fn));
}

bool Engine::Step() {
    auto& loop = Loop();
    if (!loop.running) return false;
    auto& w = detail::World::Get();

    Time::Advance();

    if (loop.input) detail::Guarded(loop.input);
    Debug::FlushThreaded();
    std::vector<std::function<void()>> posted;
    {
        std::lock_guard lock(loop.postMutex);
        posted.swap(loop.posted);
    }
    for (auto& fn : posted) detail::Guarded(fn);

    // Start runs once, before a behaviour's first Update; behaviours made during this frame's
    // walks wait for the next frame.
    ForEachBehaviour([](Behaviour* b) {
        if (b->m_started) return;
        b->m_started = true;
        detail::Guarded([&] { b->Start(); });
    });
    ForEachBehaviour([](Behaviour* b) {
        if (b->m_started) detail::Guarded([&] { b->Update(); });
    });
    ForEachBehaviour([](Behaviour* b) {
        if (b->m_started && !b->m_coroutines.empty()) b->ResumeCoroutines();
    });
    ForEachBehaviour([](Behaviour* b) {
        if (b->m_started) detail::Guarded([&] { b->LateUpdate(); });
    });

    if (loop.render) detail::Guarded(loop.render);
    if (loop.draw) detail::Guarded(loop.draw);
    GUI::BeginPass();
    ForEachBehaviour([](Behaviour* b) {
        if (b->m_started) detail::Guarded([&] { b->OnGUI(); });
    });
    GUI::EndPass();

    w.RunPendingDestroys();
    w.CompactBehaviours();
    if (Application::IsQuitRequested() && Application::RunQuit()) {
        DestroyEverything();
        loop.running = false;
    }
    return loop.running;
}

int Engine::Run(int count) {
    int frames = 0;
    while ((count < 0 || frames < count) && Step()) ++frames;
    if (Loop().running) {
        Application::Quit();
        if (Application::RunQuit()) {
            DestroyEverything();
            Loop().running = false;
        }
    }
    return frames;
}

namespace {
std::vector<std::function<void()>>& ShutdownHandlers() {
    static std::vector<std::function<void()>> handlers;
    return handlers;
}
}  // namespace

void Engine::AddShutdownHandler(std::function<void()> handler) { ShutdownHandlers().push_back(std::move(handler)); }

void Engine::Shutdown() {
    DestroyEverything();
    for (auto& handler : ShutdownHandlers()) detail::Guarded(handler);
    auto& w = detail::World::Get();
    w.scenes.clear();
    w.active = nullptr;
    w.persistent = nullptr;
    {
        std::lock_guard lock(Loop().postMutex);
        Loop().posted.clear();
    }
    Loop().running = true;
    Loop().input = nullptr;
    Loop().render = nullptr;
    Time::Reset();
    Application::ResetForTests();
}

namespace detail {

World& World::Get() {
    static World w;
    return w;
}

void World::CompactBehaviours() {
    if (!behavioursDirty) return;
    std::erase(behaviours, nullptr);
    behavioursDirty = false;
}

void World::RunPendingDestroys() {
    // OnDestroy may ask for more destroys: loop until none are left.
    auto& pending = PendingDestroys();
    while (!pending.empty()) {
        auto batch = std::move(pending);
        pending.clear();
        for (auto& life : batch)
            if (life->object) Object::DestroyImmediate(life->object);
    }
}

}  // namespace detail
}  // namespace engine
