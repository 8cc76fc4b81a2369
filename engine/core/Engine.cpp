/*
 * Runs the program frame by frame and keeps the behaviour lists that the frame walks. Step goes
 * from time, input and posted work through Start, Update, coroutines, tweens, LateUpdate,
 * rendering and GUI to the pending destroys and the quit check. World's Join appends to a list,
 * Leave blanks an entry, and Compact closes the gaps and restores creation order. Since entries
 * keep their index until Compact runs, callbacks may create and destroy behaviours in the middle
 * of a walk.
 */
#include "engine/core/Engine.h"

#include <algorithm>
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
    void (*tweens)() = nullptr;
    bool running = true;
    // Guards posted only; the other members are used without a lock.
    std::mutex postMutex;
    std::vector<std::function<void()>> posted;
};
LoopState& Loop() {
    static LoopState loop;
    return loop;
}

void DestroyEverything() {
    auto& w = detail::World::Get();
    // Roots first: each takes its children along.
    while (!w.objects.empty()) {
        // Looked up afresh each turn, because destroying a root removes its children from the map
        // as well.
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
void Engine::SetTweenPhase(void (*step)()) { Loop().tweens = step; }
bool Engine::IsRunning() { return Loop().running; }

// May be called from any thread. The function runs in the next Step that collects the queue, after
// the input phase.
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
    // Run after the lock is released: a function that calls Post would otherwise wait on a mutex
    // its own thread holds. What it posts runs in the next frame.
    for (auto& fn : posted) detail::Guarded(fn);

    // Each pass walks its list by index up to the length it had when it began: behaviours created
    // during the walk wait for the next frame, and ones destroyed during it read as gaps.
    {
        auto& items = w.lists[detail::kStartList].items;
        for (size_t i = 0, n = items.size(); i < n; ++i) {
            Behaviour* b = items[i];
            if (!b || !b->IsActiveAndEnabled()) continue;  // waits in the list until it is
            w.Leave(b, detail::kStartList);
            if (b->Has(Behaviour::kStartedBit)) continue;
            // Set before Start runs, and the passes below test it, so a behaviour gets its first
            // Update in the same frame as Start. One created inside another's Start lies beyond n
            // and waits for the next frame with both.
            b->Put(Behaviour::kStartedBit, true);
            detail::Guarded([&] { b->Start(); });
        }
    }
    // A behaviour whose default callback ran leaves that pass. Its entry still being there after
    // the call shows that it is alive.
    auto runPass = [&w](detail::PassList which, uint8_t defaultBit, auto call) {
        auto& items = w.lists[which].items;
        constexpr size_t kAhead = 8;  // the flags are the walk's cache misses: ask for them early
        for (size_t i = 0, n = items.size(); i < n; ++i) {
            // The entry may be null, which is harmless since a prefetch does not fault.
            if (i + kAhead < n) __builtin_prefetch(items[i + kAhead]);
            Behaviour* b = items[i];
            if (!b || !b->Has(Behaviour::kStartedBit) || !b->IsActiveAndEnabled()) continue;
            detail::Guarded([&] { call(b); });
            // The entry is compared first because b may have been deleted by its own callback; the
            // destructor then blanked the entry and b must not be read. A behaviour without its
            // own Update is thus called once and then dropped from the list.
            if (items[i] == b && b->Has(defaultBit)) w.Leave(b, which);
        }
    };
    runPass(detail::kUpdateList, Behaviour::kUpdateBit, [](Behaviour* b) { b->Update(); });
    // Behaviours join this list when they start a coroutine, in whatever order that happens. A
    // coroutine started in Update took its first step there and takes the next one in the walk
    // below, in the same frame.
    w.Compact(detail::kCoroutineList);  // back in creation order
    {
        auto& items = w.lists[detail::kCoroutineList].items;
        for (size_t i = 0, n = items.size(); i < n; ++i) {
            Behaviour* b = items[i];
            if (b && b->Has(Behaviour::kStartedBit) && b->IsActiveAndEnabled() && !b->m_coroutines.empty())
                b->ResumeCoroutines();
        }
        // Leave only blanks entries and does not change the length, so the loop stays valid.
        for (Behaviour* b : items)
            if (b && b->m_coroutines.empty()) w.Leave(b, detail::kCoroutineList);
    }
    // Before LateUpdate, which therefore sees the tweened values of this frame.
    if (loop.tweens) detail::Guarded(loop.tweens);
    runPass(detail::kLateUpdateList, Behaviour::kLateUpdateBit, [](Behaviour* b) { b->LateUpdate(); });

    if (loop.render) detail::Guarded(loop.render);
    if (loop.draw) detail::Guarded(loop.draw);
    GUI::BeginPass();
    runPass(detail::kGUIList, Behaviour::kGUIBit, [](Behaviour* b) { b->OnGUI(); });
    GUI::EndPass();

    // Destroys wait until all passes are over, and compacting follows because it changes the
    // indexes that a walk relies on.
    w.RunPendingDestroys();
    w.CompactBehaviours();
    if (Application::IsQuitRequested() && Application::RunQuit()) {
        DestroyEverything();
        loop.running = false;
    }
    return loop.running;
}

// A negative count runs until the program quits. The frame that quits is not counted: if the
// second of three frames quits, the answer is 1. When the count runs out first, a quit is asked
// for here, and a refusal leaves the loop ready for another Run.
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

// Objects go before the handlers run, so handlers can release what the objects were still using.
// Afterwards the loop is set to run again, while the draw and tween steps and the handlers
// themselves stay registered.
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

// The behaviour must not be in the list yet, or its old entry would lose its index. lastOrder is
// the highest creation order seen: when order 2 joins after order 5, the list is marked for
// sorting.
void World::Join(Behaviour* b, PassList list) {
    auto& l = lists[list];
    if (l.lastOrder > b->m_order) l.unsorted = true;
    l.lastOrder = std::max(l.lastOrder, b->m_order);
    b->m_slots[list] = static_cast<uint32_t>(l.items.size());
    l.items.push_back(b);
}

// Blanks the entry instead of erasing it, so the other indexes and a running walk stay valid. A
// second call does nothing.
void World::Leave(Behaviour* b, PassList list) {
    uint32_t& slot = b->m_slots[list];
    if (slot == Behaviour::kNoSlot) return;
    lists[list].items[slot] = nullptr;
    lists[list].dirty = true;
    slot = Behaviour::kNoSlot;
}

// Must not run during a walk of the same list. From A, null, C it makes A, C and changes C's index
// from 2 to 1.
void World::Compact(PassList list) {
    auto& l = lists[list];
    if (!l.dirty && !l.unsorted) return;
    // Comes before the sort, whose comparison reads through the pointers.
    std::erase(l.items, nullptr);
    if (l.unsorted)
        std::sort(l.items.begin(), l.items.end(), [](const Behaviour* a, const Behaviour* b) { return a->m_order < b->m_order; });
    for (size_t i = 0; i < l.items.size(); ++i) l.items[i]->m_slots[list] = static_cast<uint32_t>(i);
    l.dirty = l.unsorted = false;
}

void World::CompactBehaviours() {
    for (int list = 0; list < kPassListCount; ++list) Compact(static_cast<PassList>(list));
}

void World::RunPendingDestroys() {
    // OnDestroy may ask for more destroys: loop until none are left.
    auto& pending = PendingDestroys();
    while (!pending.empty()) {
        // Moved out first, because destroying an object may add to pending while the batch is
        // walked.
        auto batch = std::move(pending);
        pending.clear();
        for (auto& life : batch)
            if (life->object) Object::DestroyImmediate(life->object);
    }
}

}  // namespace detail
}  // namespace engine
