#pragma once
// Declaring what a class offers to scripts and documents. Each class does it once, at the end of
// its own .cpp:
//
//   ENGINE_REGISTER(Transform) {
//       Class<Transform>("engine.Transform").Base<Component>()
//           .Property("position", &Transform::GetPosition, &Transform::SetPosition)
//           .Property("childCount", &Transform::GetChildCount)          // no setter: read-only
//           .Method("SetParent", &Transform::SetParent)                  // overloads: same name again
//           .Static("Find", &GameObject::Find)
//           .Constant("MaxDepth", 64);
//   }
//
// The path names the global table ("engine" for engine types, "VIror" for system classes) and the
// fields below it; a class whose path runs through another class's path is its nested type.
// Classes derived from engine::Object travel as weak handles, other classes as shared plain objects,
// and ValueClass<T> types (vectors, colours) are copied.
//
// Trailing parameters may take default values, used when a script leaves them out:
//           .Method("Load", &Loader::Load, Defaults(LoadMode::Single, 0))
//           .Constructor<float, float>(Defaults(0.0f))
//
// Documents (scenes, templates) read and write the fields and read-write properties of components,
// value types and plain classes; their JSON codecs live in JsonCodec.cpp, and this header names
// nlohmann::json only by declaration.
#include <initializer_list>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/base/Object.h"
#include "engine/lua/Convert.h"
#include "engine/lua/detail/Invoke.h"
#include "engine/lua/detail/JsonCodec.h"

namespace engine {
class Component;  // named only to tell components (which documents hold) from other engine objects
}

namespace engine::lua {

namespace detail {

struct Registrar {
    explicit Registrar(void (*fn)()) { Registry::AddRegistration(fn); }
};

// Classes whose members documents read and write: components, value types and plain classes.
// Other engine objects (game objects, assets) appear in documents only as references.
template <class T>
constexpr bool InDocuments = !std::is_base_of_v<Object, T> || std::is_base_of_v<Component, T>;

// Calls an accessor with self as a pointer or a reference, whichever it takes.
template <class F, class T, class... A>
decltype(auto) InvokeSelf(const F& f, T* self, A&&... a) {
    if constexpr (std::is_invocable_v<const F&, T*, A...>) return std::invoke(f, self, std::forward<A>(a)...);
    else return std::invoke(f, *self, std::forward<A>(a)...);
}

// A property's getter and setter, for documents.
template <class T, class V, class G, class S>
struct PropertySlot final : ValueSlot {
    PropertySlot(G g, S s) : get(std::move(g)), set(std::move(s)) {}
    G get;
    S set;
    void* Address(void*) const override { return nullptr; }
    void Read(const void* self, void (*sink)(const void*, void*), void* ctx) const override {
        const V v = InvokeSelf(get, static_cast<T*>(const_cast<void*>(self)));
        sink(&v, ctx);
    }
    void Write(void* self, void (*fill)(void*, void*), void* ctx) const override {
        V v{};
        fill(&v, ctx);
        InvokeSelf(set, static_cast<T*>(self), std::move(v));
    }
};

// A field's script accessors: one instantiation per member type, whatever the class.
template <class V>
class FieldGetOverload final : public Overload {
public:
    FieldGetOverload(std::shared_ptr<const ValueSlot> slot, const ClassInfo* cls) : m_slot(std::move(slot)), m_cls(cls) {
        arity = minArity = 1;
    }
    int Invoke(lua_State* L) const override {
        const auto* v = static_cast<const V*>(m_slot->Address(CheckObject(L, 1, m_cls, false)));
        Converter<V>::Push(L, *v);
        return 1;
    }
    int Score(lua_State* L, int) const override {
        const int s = ScoreObject(L, 1, m_cls, false);
        return s == 0 ? 0 : 1 + s;
    }
    std::string Signature() const override { return "()"; }

private:
    std::shared_ptr<const ValueSlot> m_slot;
    const ClassInfo* m_cls;
};
template <class V>
class FieldSetOverload final : public Overload {
    using P = Param<const V&>;

public:
    FieldSetOverload(std::shared_ptr<const ValueSlot> slot, const ClassInfo* cls) : m_slot(std::move(slot)), m_cls(cls) {
        arity = minArity = 2;
    }
    int Invoke(lua_State* L) const override {
        auto* v = static_cast<V*>(m_slot->Address(CheckObject(L, 1, m_cls, false)));
        typename P::Stored value = P::Get(L, 2);
        *v = P::Pass(value);
        return 0;
    }
    int Score(lua_State* L, int) const override {
        const int s = ScoreObject(L, 1, m_cls, false);
        if (s == 0) return 0;
        const int a = P::Score(L, 2);
        return a == 0 ? 0 : 1 + s + a;
    }
    std::string Signature() const override { return std::string("(") + P::Name() + ")"; }

private:
    std::shared_ptr<const ValueSlot> m_slot;
    const ClassInfo* m_cls;
};

}  // namespace detail

using detail::Defaults;

// Registration of class T. Methods and accessors may be member pointers or callables taking T* or
// T& first; statics are plain callables.
template <class T>
class Class {
public:
    explicit Class(std::string path) : m_info(&Registry::NewClass(std::move(path), typeid(T))) {
        if constexpr (std::is_base_of_v<Object, T>) {
            m_info->kind = BoxKind::Engine;
            m_info->fromObject = [](Object* o) -> void* { return static_cast<T*>(o); };
            m_info->toAny = [](const Box& b) { return std::any(static_cast<T*>(b.Ptr())); };
            m_info->pushAny = [](lua_State* L, const std::any& a) { Converter<T*>::Push(L, std::any_cast<T*>(a)); };
            m_info->anyTypes = {typeid(T*)};
            if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
                m_info->create = []() -> std::unique_ptr<Object> { return std::make_unique<T>(); };
        } else {
            m_info->anyTypes = {typeid(T*), typeid(std::shared_ptr<T>)};
            m_info->kind = BoxKind::Shared;
            m_info->toAny = [](const Box& b) {
                auto* p = static_cast<T*>(b.Ptr());
                if (b.kind == BoxKind::Shared) return std::any(std::shared_ptr<T>(static_cast<const HandleBox&>(b).owner, p));
                return std::any(p);
            };
            m_info->pushAny = [](lua_State* L, const std::any& a) {
                if (auto* sp = std::any_cast<std::shared_ptr<T>>(&a)) Converter<std::shared_ptr<T>>::Push(L, *sp);
                else Converter<T*>::Push(L, std::any_cast<T*>(a));
            };
        }
    }

    // The class table appears in a VM only when LuaEnv::InstallClass asks for it.
    Class& OnRequest() {
        m_info->onRequest = true;
        return *this;
    }

    // For scene documents only (diagnostic and sample components): never installed into a VM by
    // itself, and left out of the described scripting interface.
    Class& DocumentsOnly() {
        m_info->onRequest = true;
        m_info->documentsOnly = true;
        return *this;
    }

    // Objects of T are reused by a pool and Getter answers their generation: each generation
    // reaches scripts as a userdata of its own (read it in glue with GenerationAt).
    template <auto Getter>
    Class& Generation() {
        m_info->generationOf = [](const void* p) -> std::uint32_t { return (static_cast<const T*>(p)->*Getter)(); };
        return *this;
    }

    template <class B>
    Class& Base() {
        static_assert(std::is_base_of_v<B, T>);
        m_info->baseTypes.push_back(typeid(B));
        m_info->upcasts.push_back([](void* p) -> void* { return static_cast<B*>(static_cast<T*>(p)); });
        return *this;
    }

    // A constructor taking A...: values are returned by copy, plain objects made with make_shared.
    // With defaults, the trailing parameters may be left out.
    template <class... A, class... D>
    Class& Constructor(Defaults<D...> defaults = Defaults<D...>()) {
        if constexpr (std::is_base_of_v<Object, T>) {
            static_assert(sizeof(T) == 0, "engine objects are made by factories: use Constructor(fn)");
        } else if (m_info->kind == BoxKind::Value) {
            return Constructor([](A... a) { return T(std::forward<A>(a)...); }, std::move(defaults));
        } else {
            return Constructor([](A... a) { return std::make_shared<T>(std::forward<A>(a)...); }, std::move(defaults));
        }
        return *this;
    }
    // A factory callable: its result (T, T*, shared_ptr<T>) is what calling the class table gives.
    template <class F, class... D>
        requires(!detail::IsDefaults<F>::value)
    Class& Constructor(F f, Defaults<D...> defaults = Defaults<D...>()) {
        m_info->constructors.name = m_info->name;
        m_info->constructors.overloads.push_back(detail::MakeOverload<void>(std::move(f), m_info, std::move(defaults)));
        return *this;
    }

    template <class F, class... D>
    Class& Method(const std::string& name, F f, Defaults<D...> defaults = Defaults<D...>()) {
        OverloadSet& set = Add(m_info->methods, name);
        set.selfClass = m_info;
        set.overloads.push_back(detail::MakeOverload<T>(std::move(f), m_info, std::move(defaults)));
        return *this;
    }
    template <class F, class... D>
    Class& Static(const std::string& name, F f, Defaults<D...> defaults = Defaults<D...>()) {
        AddStatic(name).overloads.push_back(detail::MakeOverload<void>(std::move(f), m_info, std::move(defaults)));
        return *this;
    }
    // A metamethod ("__add", "__eq", "__tostring", "__len", "__lt", ...). Binary operators get
    // both operands as arguments; the first is not necessarily a T.
    template <class F>
    Class& Meta(const std::string& name, F f) {
        using Tr = detail::CallableOf<F>;
        if constexpr (Tr::IsMember)
            Add(m_info->metamethods, name).overloads.push_back(detail::MakeOverload<T>(std::move(f), m_info));
        else
            Add(m_info->metamethods, name).overloads.push_back(detail::MakeOverload<void>(std::move(f), m_info));
        return *this;
    }
    // Hand-written glue in the trampoline's style: reads the stack itself, throws ArgError or
    // engine::Error on bad input, never calls luaL_error.
    Class& Raw(const std::string& name, int (*fn)(lua_State*)) {
        Add(m_info->methods, name).overloads.push_back(std::make_unique<detail::RawOverload>(fn));
        return *this;
    }
    Class& StaticRaw(const std::string& name, int (*fn)(lua_State*)) {
        AddStatic(name).overloads.push_back(std::make_unique<detail::RawOverload>(fn));
        return *this;
    }

    // A property from a getter (and a setter); without a setter it is read-only.
    template <class G>
    Class& Property(const std::string& name, G get) {
        Member& m = NewMember(m_info->members, name);
        m.get = detail::MakeOverload<T>(std::move(get), m_info);
        return *this;
    }
    template <class G, class S>
    Class& Property(const std::string& name, G get, S set) {
        Member& m = NewMember(m_info->members, name);
        using V = std::remove_cvref_t<decltype(detail::InvokeSelf(get, std::declval<T*>()))>;
        // A document form only when the setter takes what the getter answers (a callback property
        // reads as a flag and is written with a function: scripts only).
        constexpr bool takesValue = std::is_invocable_v<const S&, T*, V> || std::is_invocable_v<const S&, T&, V>;
        if constexpr (detail::InDocuments<T> && detail::HasJson<V> && takesValue) {
            m.codec = detail::CodecOf<V>();
            m.slot = std::make_shared<detail::PropertySlot<T, V, G, S>>(get, set);
        }
        m.get = detail::MakeOverload<T>(std::move(get), m_info);
        m.set = detail::MakeOverload<T>(std::move(set), m_info);
        return *this;
    }
    // A data member; a const member is read-only.
    template <class V>
    Class& Field(const std::string& name, V T::*field) {
        Member& m = NewMember(m_info->members, name);
        m_info->fieldOrder.push_back(name);
        using D = std::remove_const_t<V>;
        m.slot = std::make_shared<detail::FieldSlot<T, V>>(field);
        m.isField = true;
        m.get = std::make_unique<detail::FieldGetOverload<D>>(m.slot, m_info);
        if constexpr (!std::is_const_v<V>) {
            m.set = std::make_unique<detail::FieldSetOverload<D>>(m.slot, m_info);
            if constexpr (detail::InDocuments<T> && detail::HasJson<V>) m.codec = detail::CodecOf<V>();
        }
        return *this;
    }
    // Members already registered above that documents set but scripts do not see: the private
    // serialized fields of a component. A name that is not a member of this class is a fault of
    // the registration and throws.
    Class& DocumentOnly(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            auto it = m_info->members.find(name);
            if (it == m_info->members.end())
                throw Error(m_info->path + ": DocumentOnly names no member '" + name + "'");
            it->second.documentOnly = true;
        }
        return *this;
    }
    template <class G>
    Class& StaticProperty(const std::string& name, G get) {
        NewMember(m_info->staticMembers, name).get = detail::MakeOverload<void>(std::move(get), m_info);
        return *this;
    }
    template <class G, class S>
    Class& StaticProperty(const std::string& name, G get, S set) {
        Member& m = NewMember(m_info->staticMembers, name);
        m.get = detail::MakeOverload<void>(std::move(get), m_info);
        m.set = detail::MakeOverload<void>(std::move(set), m_info);
        return *this;
    }
    template <class V>
    Class& Constant(const std::string& name, V value) {
        m_info->constants.emplace_back(name, [value](lua_State* L) { Converter<V>::Push(L, value); });
        return *this;
    }

protected:
    ClassInfo* m_info;
    static OverloadSet& Add(std::map<std::string, OverloadSet, std::less<>>& table, const std::string& name) {
        OverloadSet& s = table[name];
        s.name = name;
        return s;
    }
    OverloadSet& AddStatic(const std::string& name) {
        OverloadSet& s = Add(m_info->statics, name);
        s.qualifiedName = m_info->name + "." + name;
        return s;
    }
    static Member& NewMember(std::map<std::string, Member, std::less<>>& table, const std::string& name) {
        Member& m = table[name];
        m.name = name;
        return m;
    }
};

// A value type: every trip to or from Lua copies it.
template <class T>
class ValueClass : public Class<T> {
public:
    explicit ValueClass(std::string path) : Class<T>(std::move(path)) {
        static_assert(std::is_copy_constructible_v<T>);
        ClassInfo* info = this->m_info;
        info->kind = BoxKind::Value;
        info->valueSize = sizeof(T);
        info->valueAlign = alignof(T);
        info->copyValue = [](void* dst, const void* src) { new (dst) T(*static_cast<const T*>(src)); };
        if constexpr (!std::is_trivially_destructible_v<T>)
            info->destroyValue = [](void* p) { static_cast<T*>(p)->~T(); };
        info->toAny = [](const Box& b) { return std::any(*static_cast<const T*>(b.Ptr())); };
        info->pushAny = [](lua_State* L, const std::any& a) { Converter<T>::Push(L, std::any_cast<const T&>(a)); };
        info->anyTypes = {typeid(T)};
    }
};

// An enum as a table of integers: Enum<LogType>("engine.LogType").Value("Error", LogType::Error)...
template <class E>
class Enum {
public:
    explicit Enum(std::string path) : m_info(&Registry::NewEnum(std::move(path))) {}
    Enum& Value(const std::string& name, E value) {
        m_info->values.emplace_back(name, static_cast<long long>(value));
        return *this;
    }

private:
    EnumInfo* m_info;
};

// ---- templates declared in Convert.h -----------------------------------------------------------

namespace detail {

void NewListMember(ClassInfo& info, const char* name, std::unique_ptr<Overload> get);

template <class T>
const ClassInfo* ListClass() {
    static const ClassInfo* cls = [] {
        static ClassInfo info;
        info.path = info.name = std::string("List<") + Converter<T>::Name() + ">";
        info.type = typeid(std::vector<T>);
        info.kind = BoxKind::Shared;
        using L = std::vector<T>;
        auto index = [](const L& list, lua_Integer i) {
            if (i < 0 || i >= static_cast<lua_Integer>(list.size()))
                throw Error("index " + std::to_string(i) + " out of range (Count " + std::to_string(list.size()) + ")");
            return static_cast<size_t>(i);
        };
        auto add = [](OverloadSet& set, const char* name, std::unique_ptr<Overload> o) {
            set.name = name;
            set.overloads.push_back(std::move(o));
        };
        add(info.methods["Add"], "Add", MakeOverload<L>([](L& l, const T& v) { l.push_back(v); }, &info));
        add(info.methods["Clear"], "Clear", MakeOverload<L>([](L& l) { l.clear(); }, &info));
        add(info.methods["RemoveAt"], "RemoveAt",
            MakeOverload<L>([index](L& l, lua_Integer i) { l.erase(l.begin() + static_cast<std::ptrdiff_t>(index(l, i))); }, &info));
        add(info.methods["Insert"], "Insert", MakeOverload<L>([](L& l, lua_Integer i, const T& v) {
                if (i < 0 || i > static_cast<lua_Integer>(l.size())) throw Error("index " + std::to_string(i) + " out of range");
                l.insert(l.begin() + static_cast<std::ptrdiff_t>(i), v);
            }, &info));
        add(info.metamethods["__len"], "__len", MakeOverload<L>([](const L& l) { return static_cast<lua_Integer>(l.size()); }, &info));
        // [i] get and set, 0-based; the bridge's __index / __newindex send integer keys here.
        add(info.metamethods["__geti"], "__geti",
            MakeOverload<L>([index](const L& l, lua_Integer i) -> T { return l[index(l, i)]; }, &info));
        if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>)
            info.pushElement = [](lua_State* S, const void* list, lua_Integer i) {
                const L& l = *static_cast<const L*>(list);
                if (i < 0 || i >= static_cast<lua_Integer>(l.size())) return false;
                Converter<T>::Push(S, l[static_cast<size_t>(i)]);
                return true;
            };
        add(info.metamethods["__seti"], "__seti",
            MakeOverload<L>([index](L& l, lua_Integer i, const T& v) {
                l[index(l, i)] = v;
            }, &info));
        NewListMember(info, "Count", MakeOverload<L>([](const L& l) { return static_cast<lua_Integer>(l.size()); }, &info));
        if constexpr (std::is_same_v<T, std::uint8_t>)
            add(info.methods["ToString"], "ToString",
                MakeOverload<L>([](const L& l) { return std::string(l.begin(), l.end()); }, &info));
        return &info;
    }();
    return cls;
}

template <class Sig>
const ClassInfo* DelegateClass() {
    static ClassInfo info = [] {
        ClassInfo i;
        i.path = i.name = "Delegate";
        i.type = typeid(std::function<Sig>);
        i.kind = BoxKind::Shared;
        return i;
    }();
    return &info;
}

template <class Sig>
struct DelegateCall;
template <class R, class... A>
struct DelegateCall<R(A...)> {
    using Fn = std::function<R(A...)>;
    static int Impl(lua_State* L) {
        static const std::unique_ptr<Overload> call =
            MakeOverload<Fn>([](const Fn& f, A... a) -> R { return f(std::forward<A>(a)...); }, DelegateClass<R(A...)>());
        lua_pushvalue(L, lua_upvalueindex(1));  // the box holding the std::function becomes self
        lua_insert(L, 1);
        return call->Invoke(L);
    }
};
template <class Sig>
int CallDelegate(lua_State* L) {
    return DelegateCall<Sig>::Impl(L);
}

}  // namespace detail

}  // namespace engine::lua

#include "engine/lua/detail/CallImpl.h"

#define ENGINE_REGISTER_CAT2(a, b) a##b
#define ENGINE_REGISTER_CAT(a, b) ENGINE_REGISTER_CAT2(a, b)
// Declares the registration of a class; the body follows. Runs once, the first time a VM is made.
#define ENGINE_REGISTER(Name)                                                                   \
    static void ENGINE_REGISTER_CAT(EngineRegister_, Name)();                                    \
    static const ::engine::lua::detail::Registrar ENGINE_REGISTER_CAT(engineRegistrar_, Name)(   \
        &ENGINE_REGISTER_CAT(EngineRegister_, Name));                                            \
    static void ENGINE_REGISTER_CAT(EngineRegister_, Name)()
