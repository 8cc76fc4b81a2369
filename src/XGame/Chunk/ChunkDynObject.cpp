#include "XGame/Chunk/ChunkDynObject.h"

#include "XGame/Chunk/ChunkLoadMgr.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/lua/Register.h"
#include "engine/render/Renderer.h"

namespace VIror {

namespace {

// The records handed out. Never freed, so that records the scripts never release stay reachable
// to the very end of the process.
std::vector<ChunkDynObject*>& Live() {
    static auto* live = new std::vector<ChunkDynObject*>();
    return *live;
}

void AddBounds(const engine::GameObject* go, engine::Bounds& box, bool& found) {
    if (!go->IsActiveInHierarchy()) return;
    for (const auto& c : go->GetAllComponents()) {
        auto* r = dynamic_cast<const engine::Renderer*>(c.get());
        if (!r || r->IsDestroyed()) continue;
        const engine::Bounds b = r->GetBounds();
        if (!found) {
            box = b;
            found = true;
        } else {
            box.Encapsulate(b.Min());
            box.Encapsulate(b.Max());
        }
    }
    for (engine::Transform* child : go->GetTransform()->GetChildren()) AddBounds(child->GetGameObject(), box, found);
}

}  // namespace

ObjectPool<ChunkDynObject>& ChunkDynObject::Pool() {
    static ObjectPool<ChunkDynObject> _DynObjctPool;
    return _DynObjctPool;
}

ChunkDynObject* ChunkDynObject::CreateObject(engine::GameObject* gameObject) {
    ChunkDynObject* obj = Pool().Get().release();
    obj->m_liveIndex = Live().size();
    Live().push_back(obj);
    obj->SetGameObject(gameObject);
    return obj;
}

void ChunkDynObject::ReleaseObject(ChunkDynObject* obj) {
    if (!obj || obj->m_liveIndex >= Live().size() || Live()[obj->m_liveIndex] != obj) return;  // not handed out
    if (obj->m_releasePending) return;  // already on its way to the pool
    ChunkLoadMgr* mgr = obj->GetChunkScene();
    if (mgr && mgr->Deferring(obj)) {
        // Inside a callback the manager is walking its lists: the record is silenced now and
        // unfiled and pooled at the manager's next frame step.
        obj->m_releasePending = true;
        ChunkLoadMgr::EraseOne(mgr->_addDynObjList, obj);
        mgr->_removeDynObjList.push_back(obj);
        return;
    }
    if (mgr) mgr->RemoveDynObject(obj);
    Recycle(obj);
}

void ChunkDynObject::Recycle(ChunkDynObject* obj) {
    obj->m_releasePending = false;
    obj->Clear();
    ++obj->m_generation;
    std::vector<ChunkDynObject*>& live = Live();
    live[obj->m_liveIndex] = live.back();
    live[obj->m_liveIndex]->m_liveIndex = obj->m_liveIndex;
    live.pop_back();
    Pool().Release(std::unique_ptr<ChunkDynObject>(obj));
}

void ChunkDynObject::SetGameObject(engine::GameObject* go) {
    _gameObject = go;
    _transform = go ? go->GetTransform() : nullptr;
}

engine::Bounds ChunkDynObject::GetBounds() const {
    engine::Bounds box;
    const engine::GameObject* go = _gameObject.Get();
    if (!go) return box;
    bool found = false;
    AddBounds(go, box, found);
    if (!found) box = engine::Bounds(go->GetTransform()->GetPosition(), {0, 0, 0});
    return box;
}

ChunkLoadMgr* ChunkDynObject::GetChunkScene() const { return chunkScene.Get(); }
void ChunkDynObject::SetChunkScene(ChunkLoadMgr* mgr) { chunkScene = mgr; }

void ChunkDynObject::Clear() {
    chunkRefCount = 0;
    _gameObject.Reset();
    _transform.Reset();
    OnChunkVisible = nullptr;
    chunkScene.Reset();
    chunkIndexList.clear();
}

ENGINE_REGISTER(ChunkDynObject) {
    using D = ChunkDynObject;
    using engine::lua::GenerationAt;
    // Records are pooled: each userdata keeps the generation it was handed out with, and a release
    // through an old one does nothing.
    engine::lua::Class<D>("VIror.ChunkDynObject")
        .Generation<&D::GetGeneration>()
        .Static("CreateObject", &D::CreateObject)
        .Static("ReleaseObject", [](lua_State* L, D* obj) {
            if (obj && obj->GetGeneration() == GenerationAt(L, 1)) D::ReleaseObject(obj);
        })
        .Property("gameObject", &D::GetGameObject, &D::SetGameObject)
        .Property("tranform", &D::GetTranform)
        .Property("bounds", &D::GetBounds)
        .Property("visible", &D::GetVisible)
        .Property("chunkScene", &D::GetChunkScene, &D::SetChunkScene)
        .Field("OnChunkVisible", &D::OnChunkVisible);
}

}  // namespace VIror
