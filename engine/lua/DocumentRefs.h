#pragma once
// Object references inside documents (scenes, templates). A field that holds an engine object
// (T* or Ref<T>) is written in a document as {"ref": localId} (another object of the same
// document, optionally {"ref": id, "component": "engine.Camera"}), {"asset": "Assets/x.png"} (an
// asset) or null. Whoever reads or writes a document installs a DocumentRefs for the duration.
#include <nlohmann/json_fwd.hpp>

#include "engine/base/Object.h"

namespace engine::lua {

class DocumentRefs {
public:
    virtual ~DocumentRefs() = default;
    // The object a reference names; throws engine::Error when it names nothing.
    virtual Object* Resolve(const nlohmann::json& ref) = 0;
    // The reference that names object in the document being written.
    virtual nlohmann::json Write(const Object* object) = 0;
};

// Installs refs for the current thread while it lives; restores the previous one after.
class ScopedDocumentRefs {
public:
    explicit ScopedDocumentRefs(DocumentRefs* refs);
    ~ScopedDocumentRefs();
    ScopedDocumentRefs(const ScopedDocumentRefs&) = delete;
    ScopedDocumentRefs& operator=(const ScopedDocumentRefs&) = delete;

private:
    DocumentRefs* m_previous;
};

namespace detail {

// The object a reference in the document being read names (null for a JSON null).
Object* ResolveDocumentRef(const nlohmann::json& ref);
nlohmann::json WriteDocumentRef(const Object* object);

}  // namespace detail
}  // namespace engine::lua
