#pragma once
// A pooled record that wraps one moving scene object for a ChunkLoadMgr: the manager files it
// under every chunk its bounds touch, counts the visible ones, and calls OnChunkVisible(true) when
// that count leaves 0 and OnChunkVisible(false) when it returns to 0. The manager does not watch the
// object: after moving it, call ChunkLoadMgr.RefreshDynObject. Records are reused by a pool; each
// return to the pool raises the generation. Main thread only.
#include <cstdint>
#include <functional>
#include <vector>

#include "VIror/Base/Pool/ObjectPool.h"
#include "engine/base/Object.h"
#include "engine/core/Fwd.h"
#include "engine/math/Geometry.h"

namespace VIror {

class ChunkLoadMgr;

class ChunkDynObject {
public:
    // A record from the pool (a new one when the pool is empty) wrapping gameObject.
    static ChunkDynObject* CreateObject(engine::GameObject* gameObject);
    // Takes the record out of its live manager (a false notice first when it was visible), clears
    // it and returns it to the pool. Null does nothing. Made from inside the record's own callback,
    // the record is silenced at once and unfiled and pooled at the manager's next frame step.
    static void ReleaseObject(ChunkDynObject* obj);

    engine::GameObject* GetGameObject() const { return _gameObject.Get(); }
    void SetGameObject(engine::GameObject* go);
    engine::Transform* GetTranform() const { return _transform.Get(); }
    // The box of the world bounds of every renderer on the object and its descendants active in the
    // hierarchy; without one, a box of size 0 at the transform's position.
    engine::Bounds GetBounds() const;
    bool GetVisible() const { return chunkRefCount > 0; }
    // The linked manager, null when none or when it was destroyed.
    ChunkLoadMgr* GetChunkScene() const;
    void SetChunkScene(ChunkLoadMgr* mgr);

    // Count 0; object, transform, callback and link dropped; chunk list emptied; the lock stays.
    void Clear();
    uint32_t GetGeneration() const { return m_generation; }

    std::function<void(bool)> OnChunkVisible;
    std::vector<int> chunkIndexList;  // keys of the chunks the record is filed under
    int chunkRefCount = 0;            // how many of them are visible
    bool actionLocked = false;        // true only while the manager calls this record's callback

private:
    friend class ChunkLoadMgr;
    friend class ObjectPool<ChunkDynObject>;
    static ObjectPool<ChunkDynObject>& Pool();
    // Clears a handed-out record and returns it to the pool.
    static void Recycle(ChunkDynObject* obj);

    engine::Ref<engine::GameObject> _gameObject;
    engine::Ref<engine::Transform> _transform;
    engine::Ref<ChunkLoadMgr> chunkScene;
    bool m_releasePending = false;  // released inside its own callback; the manager pools it
    uint32_t m_generation = 0;
    size_t m_liveIndex = 0;  // position in the list of records handed out
};

}  // namespace VIror
