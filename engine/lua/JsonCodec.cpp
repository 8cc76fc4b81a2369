// The document codecs of every registered member: JSON to C++ values and back, driven by the
// JsonCodec a registration points at. Nothing here recurses over a document's own nesting: values
// nest only as deep as the C++ types do, and errors describe a value without rendering it whole.
#include "engine/lua/detail/JsonCodec.h"

#include <cmath>
#include <cstring>
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/base/Error.h"
#include "engine/base/Json.h"
#include "engine/lua/DocumentRefs.h"
#include "engine/lua/Registry.h"

namespace engine::lua {

namespace detail {

namespace {

using json = nlohmann::json;

template <class I>
void StoreAs(void* slot, long long v) {
    const I i = static_cast<I>(v);
    std::memcpy(slot, &i, sizeof i);
}
template <class I>
json LoadAs(const void* slot) {
    I i;
    std::memcpy(&i, slot, sizeof i);
    return i;
}

// Reads an integer into a slot of `bytes` bytes: the value must be integral and in range.
void DecodeInteger(const JsonCodec& c, const json& j, void* slot) {
    if (!j.is_number()) ThrowJsonType(j, "integer");
    const double d = j.get<double>();
    double lo, hi;
    // The bounds follow from the width: one signed byte gives -128 to 127, an unsigned one 0 to
    // 255, so 300 is refused for either and the message names c.integerName.
    if (c.isSigned) {
        lo = -std::ldexp(1.0, c.bytes * 8 - 1);
        hi = std::ldexp(1.0, c.bytes * 8 - 1) - 1;
    } else {
        lo = 0;
        hi = std::ldexp(1.0, c.bytes * 8) - 1;
    }
    if (std::floor(d) != d || d < lo || d > hi) ThrowJsonType(j, c.integerName);
    // This width has its own path because the long long used below cannot hold the upper half of
    // its range, such as 18446744073709551615.
    if (!c.isSigned && c.bytes == 8) {
        const unsigned long long u = j.is_number_unsigned() ? j.get<unsigned long long>()
                                                            : static_cast<unsigned long long>(d);
        std::memcpy(slot, &u, sizeof u);
        return;
    }
    // Integers are read from j again, not from d, because a double is exact only up to 2^53:
    // 9007199254740993 would arrive as 9007199254740992. Only a number held as floating point,
    // such as 4.0, goes through d.
    const long long v = j.is_number_integer() ? j.get<long long>() : static_cast<long long>(d);
    switch (c.bytes) {
        case 1: return c.isSigned ? StoreAs<std::int8_t>(slot, v) : StoreAs<std::uint8_t>(slot, v);
        case 2: return c.isSigned ? StoreAs<std::int16_t>(slot, v) : StoreAs<std::uint16_t>(slot, v);
        case 4: return c.isSigned ? StoreAs<std::int32_t>(slot, v) : StoreAs<std::uint32_t>(slot, v);
        default: return StoreAs<std::int64_t>(slot, v);
    }
}

// LoadAs answers json, not I, so both branches of each conditional have one type. With plain
// integers the 8-byte case would convert to unsigned, and -1 would come out as
// 18446744073709551615.
json EncodeInteger(const JsonCodec& c, const void* slot) {
    switch (c.bytes) {
        case 1: return c.isSigned ? LoadAs<std::int8_t>(slot) : LoadAs<std::uint8_t>(slot);
        case 2: return c.isSigned ? LoadAs<std::int16_t>(slot) : LoadAs<std::uint16_t>(slot);
        case 4: return c.isSigned ? LoadAs<std::int32_t>(slot) : LoadAs<std::uint32_t>(slot);
        default: return c.isSigned ? LoadAs<std::int64_t>(slot) : LoadAs<std::uint64_t>(slot);
    }
}

// A unique_ptr to void cannot know how to destroy its target, so the codec's drop function travels
// with it and disposes of a half-filled temporary when decoding throws before commit().
struct TempDeleter {
    void (*drop)(void*);
    void operator()(void* p) const { drop(p); }
};

}  // namespace


void ThrowJsonType(const nlohmann::json& value, const char* expected) {
    throw Error(std::string(expected) + " expected, got " + JsonBrief(value));
}

// The slot must already hold a live value of the type the codec describes: a string, for example,
// is assigned and not constructed. The JSON kind is checked before the write, so a mismatch leaves
// the slot as it was.
void Decode(const JsonCodec& c, const json& j, void* slot) {
    using K = JsonCodec::Kind;
    switch (c.kind) {
        case K::Bool:
            if (!j.is_boolean()) ThrowJsonType(j, "boolean");
            *static_cast<bool*>(slot) = j.get<bool>();
            return;
        case K::Integer: return DecodeInteger(c, j, slot);
        case K::Float:
            if (!j.is_number()) ThrowJsonType(j, "number");
            *static_cast<float*>(slot) = j.get<float>();
            return;
        case K::Double:
            if (!j.is_number()) ThrowJsonType(j, "number");
            *static_cast<double*>(slot) = j.get<double>();
            return;
        case K::String:
            if (!j.is_string()) ThrowJsonType(j, "string");
            *static_cast<std::string*>(slot) = j.get<std::string>();
            return;
        case K::ObjectPointer:
        case K::ObjectRef: {
            // JSON null skips the lookup and passes a null pointer on. For an object of the wrong
            // class storeObject() answers false, which becomes the error below.
            Object* o = j.is_null() ? nullptr : ResolveDocumentRef(j);
            if (!c.storeObject(slot, o))
                throw Error("document reference names a " + std::string(o->GetTypeName()) + ", not the expected type");
            return;
        }
        case K::List: {
            if (!j.is_array()) ThrowJsonType(j, "array");
            // Elements are decoded into a temporary list, so a bad third element throws without
            // having touched the slot. release() hands the finished list to commit(), which owns
            // it from then on.
            std::unique_ptr<void, TempDeleter> temp(c.make(), TempDeleter{c.drop});
            for (const json& item : j) Decode(*c.element, item, c.append(temp.get()));
            c.commit(slot, temp.release());
            return;
        }
        case K::Class: {
            // The fields go into a fresh object from make(), which never sees the slot: a field
            // the document leaves out keeps what make() gave it, not the slot's current value.
            std::unique_ptr<void, TempDeleter> temp(c.make(), TempDeleter{c.drop});
            SetFieldsFromJson(c.cls(), temp.get(), j);
            c.commit(slot, temp.release());
            return;
        }
    }
}

json Encode(const JsonCodec& c, const void* slot) {
    using K = JsonCodec::Kind;
    switch (c.kind) {
        case K::Bool: return *static_cast<const bool*>(slot);
        case K::Integer: return EncodeInteger(c, slot);
        case K::Float: return *static_cast<const float*>(slot);
        case K::Double: return *static_cast<const double*>(slot);
        case K::String: return *static_cast<const std::string*>(slot);
        case K::ObjectPointer:
        case K::ObjectRef: return WriteDocumentRef(c.loadObject(slot));
        case K::List: {
            // Starting from an explicit array makes an empty list encode as [] and not as null.
            json out = json::array();
            const size_t n = c.size(slot);
            for (size_t i = 0; i < n; ++i) out.push_back(Encode(*c.element, c.at(slot, i)));
            return out;
        }
        case K::Class: return FieldsToJson(c.cls(), slot);
    }
    return nullptr;
}

// Fields are stored one by one, so a throw midway leaves the earlier ones set. Decode() passes a
// temporary as self for that reason.
void SetFieldsFromJson(const ClassInfo* cls, void* self, const nlohmann::json& value) {
    if (value.is_array()) {
        // Array values go to fields by position in fieldOrder. With three fields, [1, 2] sets the
        // first two and leaves the third alone, while four values throw before anything is
        // written.
        if (value.size() > cls->fieldOrder.size())
            throw Error(cls->name + " takes at most " + std::to_string(cls->fieldOrder.size()) + " values");
        for (size_t i = 0; i < value.size(); ++i) {
            const Member* m = cls->FindMember(cls->fieldOrder[i]);
            if (!m || !m->codec) throw Error(cls->fieldOrder[i] + " of " + cls->name + " has no document form");
            SetMemberJson(*m, self, value[i]);
        }
        return;
    }
    if (!value.is_object()) ThrowJsonType(value, (cls->name + " (object or array)").c_str());
    for (const auto& [key, v] : value.items()) {
        const Member* m = cls->FindMember(key);
        if (!m || !m->codec) throw Error("no settable member '" + key + "' on " + cls->name);
        SetMemberJson(*m, self, v);
    }
}

// Fields without a codec are left out here, whereas the array form of SetFieldsFromJson() throws
// on reaching one. The result is an object even when the values were set from an array.
nlohmann::json FieldsToJson(const ClassInfo* cls, const void* self) {
    json out = json::object();
    for (const auto& name : cls->fieldOrder)
        if (const Member* m = cls->FindMember(name); m && m->codec) out[name] = GetMemberJson(*m, self);
    return out;
}

}  // namespace detail

// member.codec must not be null; the callers here check it first. The lambda captures nothing and
// reaches codec and value through the context pointer, which is valid only while Write() runs.
void SetMemberJson(const Member& member, void* self, const nlohmann::json& value) {
    struct Ctx {
        const detail::JsonCodec* codec;
        const nlohmann::json* value;
    } ctx{member.codec, &value};
    member.slot->Write(
        self, [](void* v, void* p) {
            auto* c = static_cast<Ctx*>(p);
            detail::Decode(*c->codec, *c->value, v);
        },
        &ctx);
}

nlohmann::json GetMemberJson(const Member& member, const void* self) {
    struct Ctx {
        const detail::JsonCodec* codec;
        nlohmann::json out;
    } ctx{member.codec, nullptr};
    member.slot->Read(
        self, [](const void* v, void* p) {
            auto* c = static_cast<Ctx*>(p);
            c->out = detail::Encode(*c->codec, v);
        },
        &ctx);
    // A member of a local is not moved implicitly on return, so without std::move the whole JSON
    // value would be copied.
    return std::move(ctx.out);
}

namespace {
// The member and self as a pointer of the class that declares it.
const Member* FindWithSelf(const ClassInfo* cls, void*& self, std::string_view name) {
    if (auto it = cls->members.find(name); it != cls->members.end()) return &it->second;
    for (size_t i = 0; i < cls->bases.size(); ++i) {
        void* baseSelf = cls->upcasts[i](self);
        if (const Member* m = FindWithSelf(cls->bases[i], baseSelf, name)) {
            self = baseSelf;
            return m;
        }
    }
    return nullptr;
}
const ClassInfo* DynamicClassOf(Object* object) {
    const ClassInfo* cls = Registry::Get().Find(typeid(*object));
    if (!cls) throw Error(std::string("class ") + object->GetTypeName() + " is not registered");
    return cls;
}
}  // namespace

void SetMember(const ClassInfo* cls, void* object, std::string_view name, const nlohmann::json& value) {
    const Member* m = FindWithSelf(cls, object, name);
    if (!m) throw Error(cls->name + " has no member '" + std::string(name) + "'");
    if (!m->codec) throw Error(cls->name + "." + std::string(name) + " cannot be set from a document");
    // The inner message speaks only of the value, so the class and member name are put in front.
    // Any std::exception leaves here as an Error.
    try {
        SetMemberJson(*m, object, value);
    } catch (const std::exception& e) {
        throw Error(cls->name + "." + std::string(name) + ": " + e.what());
    }
}

nlohmann::json GetMember(const ClassInfo* cls, const void* object, std::string_view name) {
    // FindWithSelf() needs a pointer it can adjust; the object is only read through it.
    void* self = const_cast<void*>(object);
    const Member* m = FindWithSelf(cls, self, name);
    if (!m) throw Error(cls->name + " has no member '" + std::string(name) + "'");
    if (!m->codec) throw Error(cls->name + "." + std::string(name) + " has no document form");
    return GetMemberJson(*m, self);
}

void SetMember(Object* object, std::string_view name, const nlohmann::json& value) {
    const ClassInfo* cls = DynamicClassOf(object);
    // fromObject() must come first: the void* overload loses the static type, and its upcasts
    // expect a pointer to cls itself.
    SetMember(cls, cls->fromObject(object), name, value);
}

nlohmann::json GetMember(Object* object, std::string_view name) {
    const ClassInfo* cls = DynamicClassOf(object);
    return GetMember(cls, cls->fromObject(object), name);
}

}  // namespace engine::lua
