#pragma once
// Object references inside documents (scenes, templates). A field that holds an engine object
// (T* or Ref<T>) is written in a document as {"ref": localId} (another object of the same
// document, optionally {"ref": id, "component": "engine.Camera"}), {"asset": "Assets/x.png"} (an
// asset) or null. Whoever reads or writes a document installs a DocumentRefs for the duration.
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Error.h"
#include "engine/core/Object.h"
#include "engine/lua/Convert.h"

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

template <class V>
struct IsDocumentRef : std::false_type {};
template <class U>
struct IsDocumentRef<U*> : std::bool_constant<std::is_base_of_v<Object, U>> {};
template <class U>
struct IsDocumentRef<Ref<U>> : std::bool_constant<std::is_base_of_v<Object, U>> {};

template <class U>
constexpr bool IsJsonElement = std::is_arithmetic_v<U> || std::is_enum_v<U> || std::is_same_v<U, std::string> ||
                               IsDocumentRef<U>::value ||
                               (std::is_class_v<U> && std::is_default_constructible_v<U> && GenericClass<U>);

// Lists of JSON-able elements (byte arrays travel as strings instead).
template <class V>
struct IsJsonList : std::false_type {};
template <class U, class A>
struct IsJsonList<std::vector<U, A>> : std::bool_constant<!std::is_same_v<U, std::uint8_t> && IsJsonElement<U>> {};

Object* ResolveDocumentRef(const nlohmann::json& ref);
nlohmann::json WriteDocumentRef(const Object* object);

template <class U>
Object* ObjectOf(U* p) {
    return p;
}
template <class U>
Object* ObjectOf(const Ref<U>& r) {
    return r.Get();
}

template <class V>
struct RefPointee;
template <class U>
struct RefPointee<U*> {
    using type = U;
};
template <class U>
struct RefPointee<Ref<U>> {
    using type = U;
};

template <class V>
V ObjectRefFromJson(const nlohmann::json& j) {
    using U = std::remove_cv_t<typename RefPointee<V>::type>;
    if (j.is_null()) return V{};
    Object* o = ResolveDocumentRef(j);
    U* u = dynamic_cast<U*>(o);
    if (o && !u) throw Error("document reference " + j.dump() + " names a " + o->GetTypeName() + ", not the expected type");
    return V(u);
}

}  // namespace detail
}  // namespace engine::lua
