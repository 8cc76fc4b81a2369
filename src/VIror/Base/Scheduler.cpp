#include "VIror/Base/Scheduler.h"

#include <algorithm>
#include <cstdint>

#include "engine/core/GameObject.h"
#include "engine/lua/Register.h"

namespace VIror {

ObjectPool<Scheduler::CallbackInfo>& Scheduler::CallbackPool() {
    static ObjectPool<CallbackInfo> pool(nullptr, [](CallbackInfo& info) { info.Clear(); });
    return pool;
}

Scheduler::~Scheduler() = default;

void Scheduler::OnInit() { Engine(); }

void Scheduler::OnDestroy() {
    for (auto& entry : _updateList) CallbackPool().Release(std::move(entry));
    _updateList.clear();
    _removeList.clear();
    _index.Clear();
    if (SchedulerEngine* e = _engine.Get()) {
        e->_scheduler = nullptr;
        engine::Object::Destroy(e->GetGameObject());
    }
    _engine.Reset();
}

// The component lives on a persistent object; should that object be gone (the engine was shut
// down and started again), the next registration brings it back, so no registration goes unserved.
Scheduler::SchedulerEngine* Scheduler::Engine() {
    if (SchedulerEngine* e = _engine.Get()) return e;
    engine::GameObject* go = engine::GameObject::Create("Scheduler");
    engine::GameObject::DontDestroyOnLoad(go);
    auto* e = go->AddComponent<SchedulerEngine>();
    e->_scheduler = this;
    _engine = e;
    return e;
}

void Scheduler::AddUpdate(IUpdate* callback, std::any callbackParam, bool once) {
    if (!callback) return;
    Engine();
    if (CallbackInfo* known = _index.Find(callback)) {
        known->removed = false;
        return;
    }
    std::unique_ptr<CallbackInfo> info = CallbackPool().Get();
    info->callback = callback;
    info->callbackParam = std::move(callbackParam);
    info->once = once;
    info->removed = false;
    _index.Insert(callback, info.get());
    _updateList.push_back(std::move(info));
}

void Scheduler::RemoveUpdate(IUpdate* callback) {
    if (CallbackInfo* known = _index.Find(callback)) known->removed = true;
}

int Scheduler::StartCoroutine(engine::Routine routine) { return Engine()->StartCoroutine(std::move(routine)); }

void Scheduler::Update() {
    const size_t count = _updateList.size();
    try {
        for (size_t i = 0; i < count; ++i) {
            CallbackInfo* info = _updateList[i].get();
            if (info->removed) {
                _removeList.push_back(info);
                continue;
            }
            try {
                info->callback->OnUpdate(info->callbackParam);
            } catch (...) {
                // A once entry has had its one call, even a failed one.
                if (info->once && !info->removed) {
                    info->removed = true;
                    _removeList.push_back(info);
                }
                throw;
            }
            if (info->once) {
                info->removed = true;
                _removeList.push_back(info);
            }
        }
    } catch (...) {
        Sweep();
        throw;
    }
    Sweep();
}

// Takes out the entries marked in this pass that are still removed. An entry revived by AddUpdate
// after it was marked stays registered. One compaction of the list, so a pass costs O(n) however
// many entries leave.
void Scheduler::Sweep() {
    if (_removeList.empty()) return;
    size_t leaving = 0;
    for (CallbackInfo* info : _removeList)
        if (info->removed && !info->sweep) {
            info->sweep = true;
            ++leaving;
        }
    _removeList.clear();
    if (leaving == 0) return;
    size_t kept = 0;
    for (size_t read = 0; read < _updateList.size(); ++read) {
        std::unique_ptr<CallbackInfo>& entry = _updateList[read];
        if (entry->sweep) {
            _index.Erase(entry->callback);
            CallbackPool().Release(std::move(entry));
        } else {
            if (kept != read) _updateList[kept] = std::move(entry);
            ++kept;
        }
    }
    _updateList.resize(kept);
}

size_t Scheduler::Index::Home(IUpdate* key) const {
    // Fibonacci hashing of the address: neighbouring objects spread over the table.
    const auto h = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key)) * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(h >> 32) & (_slots.size() - 1);
}

Scheduler::CallbackInfo* Scheduler::Index::Find(IUpdate* key) const {
    if (_slots.empty()) return nullptr;
    for (size_t i = Home(key);; i = (i + 1) & (_slots.size() - 1)) {
        if (_slots[i].first == key) return _slots[i].second;
        if (_slots[i].first == nullptr) return nullptr;
    }
}

void Scheduler::Index::Insert(IUpdate* key, CallbackInfo* value) {
    if ((_count + 1) * 2 > _slots.size()) {  // at most half full: probes stay short
        std::vector<std::pair<IUpdate*, CallbackInfo*>> old(std::max<size_t>(16, _slots.size() * 2));
        old.swap(_slots);
        _count = 0;
        for (auto& [k, v] : old)
            if (k) Insert(k, v);
    }
    size_t i = Home(key);
    while (_slots[i].first) i = (i + 1) & (_slots.size() - 1);
    _slots[i] = {key, value};
    ++_count;
}

void Scheduler::Index::Erase(IUpdate* key) {
    if (_slots.empty()) return;
    const size_t mask = _slots.size() - 1;
    size_t i = Home(key);
    while (_slots[i].first != key) {
        if (!_slots[i].first) return;
        i = (i + 1) & mask;
    }
    // Backward shift: move later members of the probe run into the gap, so no tombstones build up.
    for (size_t j = (i + 1) & mask; _slots[j].first; j = (j + 1) & mask) {
        const size_t home = Home(_slots[j].first);
        // The member at j may fill the gap at i when its home is not in (i, j] (cyclically).
        if (((j - home) & mask) >= ((j - i) & mask)) {
            _slots[i] = _slots[j];
            i = j;
        }
    }
    _slots[i] = {nullptr, nullptr};
    --_count;
}

void Scheduler::Index::Clear() {
    std::fill(_slots.begin(), _slots.end(), std::pair<IUpdate*, CallbackInfo*>{nullptr, nullptr});
    _count = 0;
}


ENGINE_REGISTER(Scheduler) {
    // Scripts make their IUpdate from a function (VIror.IUpdate) and can run a routine frame by
    // frame (a function answering true to be called again).
    engine::lua::Class<Scheduler>("VIror.Scheduler")
        .StaticProperty("Instance", [] { return Scheduler::Instance(); })
        .Static("DestoryInstance", &Scheduler::DestoryInstance)
        .Method("AddUpdate", [](Scheduler& s, IUpdate* callback, bool once) { s.AddUpdate(callback, once); })
        .Method("AddUpdate", [](Scheduler& s, IUpdate* callback, std::any param, bool once) {
            s.AddUpdate(callback, std::move(param), once);
        })
        .Method("RemoveUpdate", &Scheduler::RemoveUpdate)
        .Method("StartCoroutine", &Scheduler::StartCoroutine)
        .Method("Update", &Scheduler::Update);
    engine::lua::Class<Scheduler::SchedulerEngine>("VIror.Scheduler.SchedulerEngine").Base<engine::Behaviour>();
}

}  // namespace VIror
