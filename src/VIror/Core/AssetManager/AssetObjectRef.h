#pragma once
#include <cstdint>

#include "VIror/Core/AssetManager/AssetObject.h"

namespace VIror {

// What a holder keeps of a handle: the handle and its generation. Get answers null once the handle
// went back to the pool, and Retain or Release on a stale reference does nothing.
class AssetObjectRef {
public:
    AssetObjectRef() = default;
    AssetObjectRef(AssetObject* handle) : m_handle(handle), m_generation(handle ? handle->GetGeneration() : 0) {}
    AssetObject* Get() const {
        return m_handle && !m_handle->IsInPool() && m_handle->GetGeneration() == m_generation ? m_handle : nullptr;
    }
    AssetObject* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    void Retain() const {
        if (m_handle) m_handle->Retain(m_generation);
    }
    bool Release() const { return m_handle && m_handle->Release(m_generation); }
    void Reset() { m_handle = nullptr; }

private:
    AssetObject* m_handle = nullptr;
    uint32_t m_generation = 0;
};

}  // namespace VIror
