/*
 * Keeps one current DocumentRefs pointer per thread, which the scoped guard swaps and the two
 * detail functions forward to.
 */
#include "engine/lua/DocumentRefs.h"

#include <nlohmann/json.hpp>

#include "engine/base/Error.h"

namespace engine::lua {

namespace {
thread_local DocumentRefs* t_refs = nullptr;
}

// The old pointer is saved before the body overwrites it, so nested scopes must end in reverse
// order.
ScopedDocumentRefs::ScopedDocumentRefs(DocumentRefs* refs) : m_previous(t_refs) { t_refs = refs; }
ScopedDocumentRefs::~ScopedDocumentRefs() { t_refs = m_previous; }

namespace detail {

Object* ResolveDocumentRef(const nlohmann::json& ref) {
    if (!t_refs) throw Error("an object reference outside a document");
    return t_refs->Resolve(ref);
}

nlohmann::json WriteDocumentRef(const Object* object) {
    // A destroyed object is written as JSON null.
    if (!object || object->IsDestroyed()) return nullptr;
    if (!t_refs) return nullptr;  // outside a document there is nothing a reference could name
    return t_refs->Write(object);
}

}  // namespace detail
}  // namespace engine::lua
