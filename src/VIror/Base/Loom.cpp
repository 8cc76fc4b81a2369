#include "VIror/Base/Loom.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <thread>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/lua/Register.h"

namespace VIror {

namespace {

// A growing pool of detached worker threads: a task starts a new worker when none is idle. The
// state is shared with the workers, so it outlives the statics at process exit and a running task
// never keeps the process from ending.
class WorkerPool {
public:
    static WorkerPool& Get() {
        static WorkerPool pool;
        return pool;
    }
    void Submit(std::function<void()> task) {
        std::lock_guard lock(m_state->mutex);
        m_state->tasks.push_back(std::move(task));
        // An idle worker that was woken but has not taken its task yet still counts as idle: start
        // a worker whenever the queued tasks outnumber the idle workers, or a task could wait
        // behind a long-running one.
        if (m_state->tasks.size() > static_cast<size_t>(m_state->idle))
            std::thread(&WorkerPool::Work, m_state).detach();
        else
            m_state->wake.notify_one();
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable wake;
        std::deque<std::function<void()>> tasks;
        int idle = 0;
    };
    static void Work(std::shared_ptr<State> state) {
        std::unique_lock lock(state->mutex);
        for (;;) {
            while (state->tasks.empty()) {
                ++state->idle;
                state->wake.wait(lock);
                --state->idle;
            }
            std::function<void()> task = std::move(state->tasks.front());
            state->tasks.pop_front();
            lock.unlock();
            task();
            task = nullptr;
            lock.lock();
        }
    }
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

template <class Item>
void RunBatch(std::vector<Item>& batch) {
    for (Item& item : batch) {
        try {
            if (item.action) item.action(item.param);
        } catch (const std::exception& e) {
            engine::Debug::LogException(e);
        } catch (...) {
            engine::Debug::LogError("Loom: a main-thread action threw a non-standard exception");
        }
    }
    batch.clear();
}

}  // namespace

std::mutex& Loom::ActionsLock() {
    static std::mutex m;
    return m;
}
std::vector<Loom::NoDelayedQueueItem>& Loom::Actions() {
    static std::vector<NoDelayedQueueItem> v;
    return v;
}
std::mutex& Loom::DelayedLock() {
    static std::mutex m;
    return m;
}
std::vector<Loom::DelayedQueueItem>& Loom::Delayed() {
    static std::vector<DelayedQueueItem> v;
    return v;
}

Loom* Loom::Current() {
    Initialize();
    return _current.Get();
}

void Loom::Initialize() {
    if (initialized || !engine::Application::IsPlaying()) return;
    initialized = true;
    engine::GameObject* go = engine::GameObject::Create("Loom");
    _current = go->AddComponent<Loom>();  // Awake keeps the object across scene loads
}

void Loom::QueueOnMainThread(Action taction, std::any tparam, float time) {
    if (time != 0.0f) {
        const float due = engine::Time::GetTime() + time;
        std::lock_guard lock(DelayedLock());
        Delayed().push_back({due, std::move(taction), std::move(tparam)});
    } else {
        std::lock_guard lock(ActionsLock());
        Actions().push_back({std::move(taction), std::move(tparam)});
    }
    // The component that runs the queue is made on the main thread only.
    if (engine::Debug::IsMainThread())
        Initialize();
    else if (!initialized)
        engine::Engine::Post([] { Initialize(); });
}

void Loom::RunAsync(std::function<void()> a) {
    Initialize();
    while (numThreads.load() >= std::max(1, maxThreads.load()))
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    numThreads.fetch_add(1);
    WorkerPool::Get().Submit([a = std::move(a)] {
        try {
            if (a) a();
        } catch (...) {
            // Worker actions report through their own results; a failure here is dropped.
        }
        numThreads.fetch_sub(1);
    });
}

int Loom::QueuedCount() {
    size_t n;
    {
        std::lock_guard lock(ActionsLock());
        n = Actions().size();
    }
    std::lock_guard lock(DelayedLock());
    return static_cast<int>(n + Delayed().size());
}

void Loom::Awake() {
    _current = this;
    initialized = true;
    engine::GameObject::DontDestroyOnLoad(GetGameObject());
}

void Loom::OnDisable() {
    if (_current == this) _current.Reset();
}

// A destroyed component (the engine shut down) leaves the class uninitialised, so the next use
// builds a new one rather than queueing into nothing.
void Loom::OnDestroy() {
    if (!_current || _current == this) {
        _current.Reset();
        initialized = false;
    }
}

void Loom::Update() {
    {
        std::lock_guard lock(ActionsLock());
        _currentActions.clear();
        std::swap(_currentActions, Actions());
    }
    RunBatch(_currentActions);

    {
        const float now = engine::Time::GetTime();
        std::lock_guard lock(DelayedLock());
        _currentDelayed.clear();
        auto& delayed = Delayed();
        size_t kept = 0;
        for (size_t i = 0; i < delayed.size(); ++i) {
            if (delayed[i].time <= now)
                _currentDelayed.push_back(std::move(delayed[i]));
            else {
                if (kept != i) delayed[kept] = std::move(delayed[i]);
                ++kept;
            }
        }
        delayed.resize(kept);
    }
    RunBatch(_currentDelayed);
}


ENGINE_REGISTER(Loom) {
    engine::lua::Class<Loom>("VIror.Loom").Base<engine::Behaviour>()
        .StaticProperty("Current", &Loom::Current)
        .StaticProperty("maxThreads", [] { return Loom::maxThreads.load(); }, [](int n) { Loom::maxThreads = n; })
        .Static("Initialize", &Loom::Initialize)
        .Static("QueueOnMainThread", [](Loom::Action action, std::any param, float time) {
            Loom::QueueOnMainThread(std::move(action), std::move(param), time);
        }, engine::lua::Defaults(0.0f))
        // A worker thread may never enter the VM: a script function is refused here, before it
        // could run on a pool thread. Host functions handed to the scripts pass.
        .Static("RunAsync", [](std::function<void()> action) {
            if (!action) throw engine::Error("Loom.RunAsync: the action is nil");
            if (engine::lua::CallsLua(action))
                throw engine::Error("Loom.RunAsync cannot run a Lua function: Lua runs on the main thread only");
            Loom::RunAsync(std::move(action));
        });
}

}  // namespace VIror
