#include "engine/core/Engine.h"

#include <mutex>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/GUI.h"
#include "engine/core/Time.h"
#include "engine/core/detail/World.h"
#include "engine/render/Graphics.h"

namespace engine {

namespace {
struct LoopState {
    std::function<void()> input, render;
    bool running = true;
    std::mutex postMutex;
    std::vector<std::function<void()>> posted;
};
LoopState& L() {
    static LoopState s;
    return s;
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
    w.pendingDestroy.clear();
    w.CompactBehaviours();
}
}  // namespace

struct detail_Lifecycle {
    static void StartPending() {
        ForEachBehaviour([](Behaviour* b) {
            if (b->m_started) return;
            b->m_started = true;
            detail::Guarded([&] { b->Start(); });
        });
    }
    static bool Started(Behaviour* b) { return b->m_started; }
    static void Resume(Behaviour* b) {
        if (!b->m_coroutines.empty()) b->ResumeCoroutines();
    }
};

void Engine::SetInputPhase(std::function<void()> p) { L().input = std::move(p); }
void Engine::SetRenderPhase(std::function<void()> p) { L().render = std::move(p); }
bool Engine::IsRunning() { return L().running; }

void Engine::Post(std::function<void()> fn) {
    std::lock_guard lock(L().postMutex);
    L().posted.push_back(std::move(fn));
}

bool Engine::Step() {
    auto& s = L();
    if (!s.running) return false;
    auto& w = detail::World::Get();

    Time::Advance();

    if (s.input) detail::Guarded(s.input);
    Debug::FlushThreaded();
    std::vector<std::function<void()>> posted;
    {
        std::lock_guard lock(s.postMutex);
        posted.swap(s.posted);
    }
    for (auto& fn : posted) detail::Guarded(fn);

    detail_Lifecycle::StartPending();
    ForEachBehaviour([](Behaviour* b) {
        if (detail_Lifecycle::Started(b)) detail::Guarded([&] { b->Update(); });
    });
    ForEachBehaviour([](Behaviour* b) {
        if (detail_Lifecycle::Started(b)) detail_Lifecycle::Resume(b);
    });
    ForEachBehaviour([](Behaviour* b) {
        if (detail_Lifecycle::Started(b)) detail::Guarded([&] { b->LateUpdate(); });
    });

    if (s.render) detail::Guarded(s.render);
    detail::Guarded([] { Graphics::RenderFrame(); });
    GUI::BeginPass();
    ForEachBehaviour([](Behaviour* b) {
        if (detail_Lifecycle::Started(b)) detail::Guarded([&] { b->OnGUI(); });
    });
    GUI::EndPass();

    w.RunPendingDestroys();
    w.CompactBehaviours();
    if (Application::IsQuitRequested() && Application::RunQuit()) {
        DestroyEverything();
        s.running = false;
    }
    return s.running;
}

int Engine::Run(int count) {
    int frames = 0;
    while ((count < 0 || frames < count) && Step()) ++frames;
    if (L().running) {
        Application::Quit();
        if (Application::RunQuit()) {
            DestroyEverything();
            L().running = false;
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
        std::lock_guard lock(L().postMutex);
        L().posted.clear();
    }
    L().running = true;
    L().input = nullptr;
    L().render = nullptr;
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
    while (!pendingDestroy.empty()) {
        auto batch = std::move(pendingDestroy);
        pendingDestroy.clear();
        for (auto& life : batch)
            if (life->object) Object::DestroyImmediate(life->object);
    }
}

}  // namespace detail
}  // namespace engine
