#pragma once
// The document form of a C++ type, described without nlohmann::json's templates: one JsonCodec per
// type, read by the codecs of JsonCodec.cpp. Registrations only point at codecs; the JSON code is
// compiled once.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/base/Object.h"
#include "engine/lua/Convert.h"

namespace engine::lua::detail {

struct JsonCodec {
    enum class Kind : std::uint8_t { Bool, Integer, Float, Double, String, ObjectPointer, ObjectRef, List, Class };
    Kind kind = Kind::Bool;
    // Integer: the width in bytes and the sign of the C++ integer (an enum's underlying type).
    std::uint8_t bytes = 0;
    bool isSigned = false;
    const char* integerName = nullptr;
    // ObjectPointer, ObjectRef: stores o in the slot when it is of the pointee type (null always is).
    bool (*storeObject)(void* slot, Object* o) = nullptr;
    Object* (*loadObject)(const void* slot) = nullptr;
    // Class: the registered class of the value.
    const ClassInfo* (*cls)() = nullptr;
    // List: the element codec, and the vector's size and elements.
    const JsonCodec* element = nullptr;
    std::size_t (*size)(const void* list) = nullptr;
    const void* (*at)(const void* list, std::size_t i) = nullptr;
    void* (*append)(void* list) = nullptr;  // a new default element at the end
    // List, Class: a default-made temporary, moved into a slot once fully read, or dropped.
    void* (*make)() = nullptr;
    void (*commit)(void* slot, void* temp) = nullptr;  // deletes temp
    void (*drop)(void* temp) = nullptr;
};

// The value at slot (of the codec's type) from / as JSON. Decode throws engine::Error on a value of
// the wrong kind and leaves the slot unchanged.
void Decode(const JsonCodec& codec, const nlohmann::json& value, void* slot);
nlohmann::json Encode(const JsonCodec& codec, const void* slot);

// "<expected> expected, got <what the value is, in a few words>" as engine::Error; never the whole value.
[[noreturn]] void ThrowJsonType(const nlohmann::json& value, const char* expected);
// A class's fields from a JSON object (by name) or array (in field order), and back.
void SetFieldsFromJson(const ClassInfo* cls, void* self, const nlohmann::json& value);
nlohmann::json FieldsToJson(const ClassInfo* cls, const void* self);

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

template <class V>
constexpr bool HasJson = IsJsonElement<V> || IsJsonList<V>::value;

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
const JsonCodec* CodecOf() {
    static_assert(HasJson<V>);
    static const JsonCodec codec = [] {
        JsonCodec c;
        using K = JsonCodec::Kind;
        if constexpr (std::is_same_v<V, bool>) {
            c.kind = K::Bool;
        } else if constexpr (std::is_integral_v<V> || std::is_enum_v<V>) {
            using I = typename std::conditional_t<std::is_enum_v<V>, std::underlying_type<V>, std::type_identity<V>>::type;
            c.kind = K::Integer;
            c.bytes = sizeof(I);
            c.isSigned = std::is_signed_v<I>;
            c.integerName = IntegerName<I>();
        } else if constexpr (std::is_same_v<V, float>) {
            c.kind = K::Float;
        } else if constexpr (std::is_floating_point_v<V>) {
            static_assert(std::is_same_v<V, double>, "documents hold float or double");
            c.kind = K::Double;
        } else if constexpr (std::is_same_v<V, std::string>) {
            c.kind = K::String;
        } else if constexpr (IsDocumentRef<V>::value) {
            using U = std::remove_cv_t<typename RefPointee<V>::type>;
            c.kind = std::is_pointer_v<V> ? K::ObjectPointer : K::ObjectRef;
            c.storeObject = [](void* slot, Object* o) {
                U* u = dynamic_cast<U*>(o);
                if (o && !u) return false;
                *static_cast<V*>(slot) = V(u);
                return true;
            };
            c.loadObject = [](const void* slot) -> Object* {
                if constexpr (std::is_pointer_v<V>) return *static_cast<const V*>(slot);
                else return static_cast<const V*>(slot)->Get();
            };
        } else {
            if constexpr (IsJsonList<V>::value) {
                using U = typename V::value_type;
                c.kind = K::List;
                c.element = CodecOf<U>();
                c.size = [](const void* l) { return static_cast<const V*>(l)->size(); };
                c.at = [](const void* l, std::size_t i) -> const void* { return &(*static_cast<const V*>(l))[i]; };
                c.append = [](void* l) -> void* { return &static_cast<V*>(l)->emplace_back(); };
            } else {
                c.kind = K::Class;
                c.cls = &RequireClass<V>;
            }
            c.make = []() -> void* { return new V{}; };
            c.commit = [](void* slot, void* temp) {
                V* t = static_cast<V*>(temp);
                *static_cast<V*>(slot) = std::move(*t);
                delete t;
            };
            c.drop = [](void* temp) { delete static_cast<V*>(temp); };
        }
        return c;
    }();
    return &codec;
}

// Where a member's value lives, for scripts and documents. A field answers its address; a property
// hands its getter's result to sink and passes to its setter what fill made.
struct ValueSlot {
    virtual ~ValueSlot() = default;
    virtual void* Address(void* self) const = 0;  // null for properties
    virtual void Read(const void* self, void (*sink)(const void* value, void* ctx), void* ctx) const = 0;
    virtual void Write(void* self, void (*fill)(void* value, void* ctx), void* ctx) const = 0;
};

// A data member: the one small type every field of a class of this member type shares.
template <class T, class V>
struct FieldSlot final : ValueSlot {
    explicit FieldSlot(V T::*f) : field(f) {}
    V T::*field;
    void* Address(void* self) const override {
        return const_cast<std::remove_const_t<V>*>(&(static_cast<T*>(self)->*field));
    }
    void Read(const void* self, void (*sink)(const void*, void*), void* ctx) const override {
        sink(&(static_cast<const T*>(self)->*field), ctx);
    }
    void Write(void* self, void (*fill)(void*, void*), void* ctx) const override { fill(Address(self), ctx); }
};

}  // namespace engine::lua::detail
