#pragma once
// The class registry: what each registered class offers to scripts and to documents. Filled once,
// lazily, from the ENGINE_REGISTER blocks at the end of each class's .cpp (see Register.h); read-only
// afterwards. Every LuaEnv builds its class tables and metatables from it.
#include <lua.hpp>

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/base/Object.h"

namespace engine::lua {

struct ClassInfo;
// Pushes a std::any holding one type (see ClassInfo::pushAny).
using AnyPusher = void (*)(lua_State*, const std::any&);
namespace detail {
struct JsonCodec;
struct ValueSlot;
}  // namespace detail

// How instances of a class travel to Lua.
enum class BoxKind : std::uint8_t {
    Value,     // copied into the userdata (vectors, colours, bounds)
    Engine,    // a weak handle to an engine Object: reads as destroyed once the object is gone
    Shared,    // a std::shared_ptr to a plain object, shared with C++
    Borrowed,  // a plain object owned elsewhere (singletons) that outlives the VM
};

// Every userdata the bridge makes starts with this 16-byte header: what tells it from other
// userdata, and its class. A value box (BoxKind::Value) is the header and the value right after it,
// at ValueOffset, nothing else; other boxes are HandleBoxes.
struct Box {
    static constexpr std::uint32_t Magic = 0x56424f58;  // "VBOX"
    std::uint32_t magic = Magic;
    BoxKind kind = BoxKind::Value;
    const ClassInfo* cls = nullptr;
    // The object, as cls's C++ type.
    void* Ptr() const;
};

// Where a value box keeps its value. Lua aligns userdata memory to 8 bytes (its maximal alignment
// of numbers and pointers), so values of at most that alignment are placed right after the header.
inline constexpr size_t ValueOffset = sizeof(Box);
inline constexpr size_t MaxValueAlign = alignof(Box);
static_assert(ValueOffset % MaxValueAlign == 0);

// Engine, Shared and Borrowed boxes: a pointer to an object living in C++.
struct HandleBox : Box {
    void* ptr = nullptr;
    // Engine: the object's liveness cell (kept by owner); its object is null once destroyed.
    engine::detail::ObjectLife* life = nullptr;
    std::shared_ptr<void> owner;  // Engine: the ObjectLife; Shared: the object; Borrowed: none
    // Pooled plain objects (ClassInfo::generationOf): the object's generation when it was pushed.
    std::uint32_t generation = 0;
};

inline void* Box::Ptr() const {
    if (kind == BoxKind::Value) return const_cast<char*>(reinterpret_cast<const char*>(this)) + ValueOffset;
    return static_cast<const HandleBox*>(this)->ptr;
}

// One callable shape of a method, constructor or accessor. Invoke reads its arguments from the
// stack (self at 1 for instance members), throws on bad input and answers the number of results.
struct Overload {
    virtual ~Overload() = default;
    virtual int Invoke(lua_State* L) const = 0;
    // 0: the arguments at 1..nargs cannot be passed; higher: a better match.
    virtual int Score(lua_State* L, int nargs) const = 0;
    // "(number, string)", for errors. Only called once the registry is complete.
    virtual std::string Signature() const = 0;
    int arity = -1;  // Lua arguments taken (self included); -1: any number (raw functions)
    int minArity = -1;  // fewer when trailing parameters have default values
    bool Takes(int nargs) const { return arity < 0 || (nargs >= minArity && nargs <= arity); }
    // A lone overload checks its own arguments; one with default values is checked for arity first,
    // so that it refuses what the overloads it stands for (one per argument count) refused.
    bool ReadsItsOwnArity(int nargs) const { return minArity == arity || Takes(nargs); }
};

struct OverloadSet {
    std::string name;
    const ClassInfo* selfClass = nullptr;  // instance methods: the class self must be
    // Static functions: "Class.Name", the name their argument errors give (Lua sees no name for a
    // function reached through a class table or handed to pcall).
    std::string qualifiedName;
    std::vector<std::unique_ptr<Overload>> overloads;
    // The overload for the arguments at 1..top; throws when none fits or several fit equally.
    const Overload& Select(lua_State* L) const;
};

// A property or field: get and set have the shape of one-argument / two-argument calls (self first).
struct Member {
    std::string name;
    std::unique_ptr<Overload> get;  // pushes the value of self (argument 1)
    std::unique_ptr<Overload> set;  // null: read-only
    // Documents: the member's JSON form; null when it has none (or is read-only).
    const detail::JsonCodec* codec = nullptr;
    // Where the value lives (fields: always; properties: when they have a JSON form).
    std::shared_ptr<const detail::ValueSlot> slot;
    bool isField = false;  // registered with Field (a data member), not with Property
    // Read and written by documents only: scripts do not see it (a private serialized field).
    bool documentOnly = false;
};

struct ClassInfo {
    std::string path;  // "engine.GameObject", "VIror.LuaEngine.LuaEngineBehaviour"
    std::string name;  // the last part of path
    std::type_index type = typeid(void);
    BoxKind kind = BoxKind::Value;

    std::vector<std::type_index> baseTypes;       // as declared
    std::vector<const ClassInfo*> bases;          // resolved when the registry is complete
    std::vector<void* (*)(void*)> upcasts;        // per base: this type's pointer to the base's
    void* (*fromObject)(Object*) = nullptr;       // Engine kind: Object* to this type's pointer
    // Engine kind with a public default constructor: a new instance for the caller to own (documents
    // make their components this way). Null for other classes.
    std::unique_ptr<Object> (*create)() = nullptr;

    // Value kind: the layout of the copy kept in the userdata.
    size_t valueSize = 0, valueAlign = 1;
    void (*copyValue)(void* dst, const void* src) = nullptr;  // placement copy
    void (*destroyValue)(void* p) = nullptr;                  // null: trivially destructible

    std::map<std::string, OverloadSet, std::less<>> methods;      // instance methods
    std::map<std::string, OverloadSet, std::less<>> metamethods;  // "__add", "__tostring", ...
    std::map<std::string, Member, std::less<>> members;           // instance properties and fields
    std::map<std::string, OverloadSet, std::less<>> statics;      // static functions
    std::map<std::string, Member, std::less<>> staticMembers;     // static properties
    std::vector<std::pair<std::string, std::function<void(lua_State*)>>> constants;  // pushers
    OverloadSet constructors;                                     // empty: scripts cannot construct
    std::vector<std::string> fieldOrder;  // fields in registration order (JSON arrays of values)
    bool onRequest = false;  // installed by LuaEnv::InstallClass only, not into every new VM
    bool documentsOnly = false;  // for scene documents: not part of the scripting interface
    // Plain objects that a pool reuses: the object's current generation. A push of an object whose
    // generation changed makes a new userdata, so a script's old one keeps the old generation.
    std::uint32_t (*generationOf)(const void* object) = nullptr;
    // Lists of numbers: pushes element i of the list when i is in range (and answers true). Their
    // __index tries it first for an integer key, before the general member and [i] look-up.
    bool (*pushElement)(lua_State*, const void* list, lua_Integer i) = nullptr;

    // std::any holding this class as T (Value), T* (Engine, Borrowed) or shared_ptr<T> (Shared).
    AnyPusher pushAny = nullptr;
    std::any (*toAny)(const Box&) = nullptr;
    std::vector<std::type_index> anyTypes;  // the std::any contents pushAny takes

    bool IsA(const ClassInfo* other) const;
    // A member looked up here and then in the bases.
    const Member* FindMember(std::string_view memberName) const;
};

struct EnumInfo {
    std::string path;
    std::vector<std::pair<std::string, long long>> values;
};

class Registry {
public:
    // Runs the registrations the first time. Main thread (or before any thread starts).
    static const Registry& Get();
    const ClassInfo* Find(std::type_index type) const;
    const ClassInfo* FindByPath(std::string_view path) const;
    const std::vector<std::unique_ptr<ClassInfo>>& Classes() const { return m_classes; }
    const std::vector<EnumInfo>& Enums() const { return m_enums; }

    // Registration side (Register.h).
    static void AddRegistration(void (*fn)());
    static ClassInfo& NewClass(std::string path, std::type_index type);
    static EnumInfo& NewEnum(std::string path);

private:
    std::vector<std::unique_ptr<ClassInfo>> m_classes;
    std::vector<EnumInfo> m_enums;
    std::map<std::type_index, const ClassInfo*> m_byType;
    std::map<std::string, const ClassInfo*, std::less<>> m_byPath;
    std::map<std::type_index, AnyPusher> m_anyPushers;
    static Registry& Building();
    void Finish();
    friend AnyPusher FindAnyPusher(std::type_index);
};

// The class registered for T, or null (cached after the first look-up).
template <class T>
const ClassInfo* ClassOf() {
    static const ClassInfo* cls = Registry::Get().Find(typeid(T));
    return cls;
}

// Documents: a member (with a codec) of self, which points to an instance of its class, from / as
// JSON. Throws engine::Error on a value of the wrong kind.
void SetMemberJson(const Member& member, void* self, const nlohmann::json& value);
nlohmann::json GetMemberJson(const Member& member, const void* self);

// Documents: sets / reads the field or property `name` (of cls or a base) of object, which points
// to an instance of cls. Throws engine::Error naming the class, the member and the problem.
void SetMember(const ClassInfo* cls, void* object, std::string_view name, const nlohmann::json& value);
nlohmann::json GetMember(const ClassInfo* cls, const void* object, std::string_view name);
// The same for an engine object, by its dynamic class. Throws when that class is not registered.
void SetMember(Object* object, std::string_view name, const nlohmann::json& value);
nlohmann::json GetMember(Object* object, std::string_view name);

// The pusher for a std::any holding type `type` (registered classes and the built-in scalars).
AnyPusher FindAnyPusher(std::type_index type);

}  // namespace engine::lua
