// The metatables of registered classes and the dispatch through them: overload selection, member
// and static look-up, and making the userdata that carry them.
#include <new>
#include <string>

#include "engine/base/Error.h"
#include "engine/lua/Stack.h"
#include "engine/lua/Trampoline.h"
#include "engine/lua/detail/Keys.h"

namespace engine::lua {

const Overload& OverloadSet::Select(lua_State* L) const {
    const int nargs = lua_gettop(L);
    if (selfClass && ScoreObject(L, 1, selfClass, false) == 0)
        throw ArgError(1, selfClass->name + " expected, got " + DescribeValue(L, 1));
    const Overload* best = nullptr;
    int bestScore = 0;
    int sameArity = 0;
    for (const auto& o : overloads) {
        if (!o->Takes(nargs)) continue;
        ++sameArity;
        const int s = o->Score(L, nargs);
        if (s > bestScore) {
            best = o.get();
            bestScore = s;
        }
    }
    if (best) return *best;
    if (sameArity == 1)  // its own argument checks say best what is wrong
        for (const auto& o : overloads)
            if (o->Takes(nargs)) return *o;
    std::string given;
    const int first = selfClass ? 2 : 1;
    for (int i = first; i <= nargs; ++i) given += (i > first ? ", " : "") + DescribeValue(L, i);
    std::string known;
    for (const auto& o : overloads) known += "\n\t" + name + o->Signature();
    throw Error("no overload of '" + name + "' takes (" + given + "); candidates:" + known);
}

namespace {


// ---- metamethods -------------------------------------------------------------------------------

// Upvalue 1 is the OverloadSet. Picks the overload for the arguments and runs it.
int CallOverloadsImpl(lua_State* L) {
    const auto* set = static_cast<const OverloadSet*>(lua_touserdata(L, lua_upvalueindex(1)));
    try {
        if (set->overloads.size() == 1 && set->overloads.front()->ReadsItsOwnArity(lua_gettop(L)))
            return set->overloads.front()->Invoke(L);
        return set->Select(L).Invoke(L);
    } catch (const ArgError& e) {
        if (set->qualifiedName.empty()) throw;
        throw Error("bad argument #" + std::to_string(e.Index()) + " to '" + set->qualifiedName + "' (" + e.what() + ")");
    }
}

// Instance methods and metamethods of one overload: upvalue 1 is that Overload, 2 its OverloadSet
// (asked only when the argument count is not one the overload takes, for the error).
int CallLoneImpl(lua_State* L) {
    const auto* o = static_cast<const Overload*>(lua_touserdata(L, lua_upvalueindex(1)));
    if (o->ReadsItsOwnArity(lua_gettop(L))) return o->Invoke(L);
    return static_cast<const OverloadSet*>(lua_touserdata(L, lua_upvalueindex(2)))->Select(L).Invoke(L);
}

// The class table's __call: (class table, args...) -> a new instance.
int ConstructImpl(lua_State* L) {
    const auto* set = static_cast<const OverloadSet*>(lua_touserdata(L, lua_upvalueindex(1)));
    lua_remove(L, 1);
    if (set->overloads.empty()) throw Error(std::string("class ") + set->name + " has no constructor");
    if (set->overloads.size() == 1 && set->overloads.front()->ReadsItsOwnArity(lua_gettop(L)))
        return set->overloads.front()->Invoke(L);
    return set->Select(L).Invoke(L);
}

// Instance __index of classes with properties or an integer-key getter: upvalue 1 members (name ->
// method function, or the getter's Overload* for a name that is not a method), 2 the integer-key
// getter (its Overload* or nil), 3 the class path. One table access serves methods and properties.
// A name the class does not have is an error, so that a misspelt member does not read as nil.
int IndexImpl(lua_State* L) {
    lua_settop(L, 2);
    if (lua_type(L, 2) == LUA_TSTRING) {
        lua_pushvalue(L, 2);
        const int kind = lua_rawget(L, lua_upvalueindex(1));
        if (kind == LUA_TLIGHTUSERDATA) {
            const auto* get = static_cast<const Overload*>(lua_touserdata(L, -1));
            lua_settop(L, 1);
            return get->Invoke(L);
        }
        if (kind != LUA_TNIL) return 1;
        throw Error(std::string("no member '") + lua_tostring(L, 2) + "' on " + lua_tostring(L, lua_upvalueindex(3)));
    }
    if (lua_type(L, 2) == LUA_TNUMBER && lua_type(L, lua_upvalueindex(2)) == LUA_TLIGHTUSERDATA)
        return static_cast<const Overload*>(lua_touserdata(L, lua_upvalueindex(2)))->Invoke(L);
    return 0;
}

// __index of lists of numbers: IndexImpl's upvalues and 4 the list class. An integer key in range
// is read straight from the vector; anything else takes the general way (and its errors).
int NumberListIndexImpl(lua_State* L) {
    if (lua_isinteger(L, 2)) {
        const auto* cls = static_cast<const ClassInfo*>(lua_touserdata(L, lua_upvalueindex(4)));
        const void* list = static_cast<const HandleBox*>(lua_touserdata(L, 1))->ptr;
        if (cls->pushElement(L, list, lua_tointeger(L, 2))) return 1;
    }
    return IndexImpl(L);
}

// Instance __newindex: upvalue 1 setters (name -> Member*), 2 the integer-key setter, 3 class name.
int NewIndexImpl(lua_State* L) {
    lua_settop(L, 3);
    if (lua_type(L, 2) == LUA_TNUMBER && lua_type(L, lua_upvalueindex(2)) == LUA_TLIGHTUSERDATA) {
        const auto* set = static_cast<const OverloadSet*>(lua_touserdata(L, lua_upvalueindex(2)));
        return set->overloads.front()->Invoke(L);
    }
    const char* className = lua_tostring(L, lua_upvalueindex(3));
    if (lua_type(L, 2) != LUA_TSTRING) throw Error(std::string("cannot set a non-name key on ") + className);
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TLIGHTUSERDATA)
        throw Error(std::string("no member '") + lua_tostring(L, 2) + "' on " + className);
    const auto* m = static_cast<const Member*>(lua_touserdata(L, -1));
    if (!m->set) throw Error(std::string("member '") + m->name + "' of " + className + " is read-only");
    lua_pop(L, 1);
    lua_remove(L, 2);  // (self, value)
    return m->set->Invoke(L);
}

// Class table __index / __newindex: static properties. Upvalue 1: name -> Member*, 2: class name.
int StaticIndexImpl(lua_State* L) {
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TLIGHTUSERDATA) {
        if (lua_type(L, 2) != LUA_TSTRING) return 0;
        throw Error(std::string("no member '") + lua_tostring(L, 2) + "' on " + lua_tostring(L, lua_upvalueindex(2)));
    }
    const auto* m = static_cast<const Member*>(lua_touserdata(L, -1));
    lua_settop(L, 0);
    return m->get->Invoke(L);
}
int StaticNewIndexImpl(lua_State* L) {
    const char* className = lua_tostring(L, lua_upvalueindex(2));
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TLIGHTUSERDATA) {
        lua_pop(L, 1);
        lua_rawset(L, 1);  // a script's own field on the class table
        return 0;
    }
    const auto* m = static_cast<const Member*>(lua_touserdata(L, -1));
    if (!m->set) throw Error(std::string("member '") + m->name + "' of " + className + " is read-only");
    lua_settop(L, 3);
    lua_remove(L, 1);
    lua_remove(L, 1);  // (value)
    return m->set->Invoke(L);
}

// Only the metatables of classes whose boxes own something have it: handle boxes, and value boxes
// of values with a destructor.
int GcImpl(lua_State* L) {
    Box* box = ToBox(L, 1);
    if (!box) return 0;
    if (box->kind == BoxKind::Value) {
        if (box->cls->destroyValue) box->cls->destroyValue(box->Ptr());
    } else {
        static_cast<HandleBox*>(box)->~HandleBox();
    }
    box->magic = 0;
    return 0;
}

// Names the members an instance lacks: the __index of the methods table of a class whose
// instances have no properties (upvalue 1: the class path). Other keys read as nil.
int MissingMemberImpl(lua_State* L) {
    if (lua_type(L, 2) != LUA_TSTRING) return 0;
    throw Error(std::string("no member '") + lua_tostring(L, 2) + "' on " + lua_tostring(L, lua_upvalueindex(1)));
}

int ToStringImpl(lua_State* L) {
    Box* box = ToBox(L, 1);
    if (!box) return 0;
    if (IsDead(*box)) {
        lua_pushfstring(L, "%s (destroyed)", box->cls->name.c_str());
    } else if (box->kind == BoxKind::Engine) {
        const Object* o = static_cast<HandleBox*>(box)->life->object;
        lua_pushfstring(L, "%s: %s", box->cls->name.c_str(), o->GetName().c_str());
    } else {
        lua_pushfstring(L, "%s: %p", box->cls->name.c_str(), box->Ptr());
    }
    return 1;
}

// A lone overload of an instance method or metamethod is called without choosing; statics keep the
// set, whose name their argument errors give.
void PushOverloadClosure(lua_State* L, const OverloadSet& set) {
    if (set.overloads.size() == 1 && set.qualifiedName.empty()) {
        lua_pushlightuserdata(L, set.overloads.front().get());
        lua_pushlightuserdata(L, const_cast<OverloadSet*>(&set));
        lua_pushcclosure(L, &Trampoline<&CallLoneImpl>, 2);
        return;
    }
    lua_pushlightuserdata(L, const_cast<OverloadSet*>(&set));
    lua_pushcclosure(L, &Trampoline<&CallOverloadsImpl>, 1);
}

// Methods and members of cls and its bases into the tables at methods / members (derived first wins).
void CollectMembers(lua_State* L, const ClassInfo* cls, int methods, int getters, int setters) {
    for (const auto& [name, set] : cls->methods) {
        lua_pushlstring(L, name.data(), name.size());
        if (lua_rawget(L, methods) == LUA_TNIL) {
            lua_pop(L, 1);
            lua_pushlstring(L, name.data(), name.size());
            PushOverloadClosure(L, set);
            lua_rawset(L, methods);
        } else {
            lua_pop(L, 1);
        }
    }
    for (const auto& [name, m] : cls->members) {
        if (m.documentOnly) continue;
        for (int t : {getters, setters}) {
            lua_pushlstring(L, name.data(), name.size());
            if (lua_rawget(L, t) == LUA_TNIL) {
                lua_pop(L, 1);
                lua_pushlstring(L, name.data(), name.size());
                // Getters: the getting Overload itself; setters: the Member (its name, for errors).
                if (t == getters) lua_pushlightuserdata(L, m.get.get());
                else lua_pushlightuserdata(L, const_cast<Member*>(&m));
                lua_rawset(L, t);
            } else {
                lua_pop(L, 1);
            }
        }
    }
    for (const ClassInfo* base : cls->bases) CollectMembers(L, base, methods, getters, setters);
}

const OverloadSet* FindMeta(const ClassInfo* cls, std::string_view name) {
    if (auto it = cls->metamethods.find(name); it != cls->metamethods.end()) return &it->second;
    for (const ClassInfo* base : cls->bases)
        if (const OverloadSet* s = FindMeta(base, name)) return s;
    return nullptr;
}

// Registered metamethods of c and its bases, where the metatable has none yet (nearer classes first).
// Recursion rather than a list: nothing here may own memory while Lua allocates.
void SetMetamethods(lua_State* L, int mt, const ClassInfo* c) {
    for (const auto& [name, set] : c->metamethods) {
        if (name == "__geti" || name == "__seti" || name == "__index" || name == "__newindex" || name == "__gc") continue;
        if (lua_getfield(L, mt, name.c_str()) != LUA_TNIL) {
            lua_pop(L, 1);
            continue;
        }
        lua_pop(L, 1);
        PushOverloadClosure(L, set);
        lua_setfield(L, mt, name.c_str());
    }
    for (const ClassInfo* base : c->bases) SetMetamethods(L, mt, base);
}

void BuildMetatable(lua_State* L, const ClassInfo* cls) {
    lua_createtable(L, 0, 8);
    const int mt = lua_gettop(L);
    lua_pushstring(L, cls->name.c_str());
    lua_setfield(L, mt, "__name");

    lua_newtable(L);  // methods
    lua_newtable(L);  // getters
    lua_newtable(L);  // setters
    CollectMembers(L, cls, mt + 1, mt + 2, mt + 3);
    // Getters join the methods table under the names no method takes (methods win, as before).
    lua_pushnil(L);
    while (lua_next(L, mt + 2) != 0) {
        lua_pushvalue(L, -2);
        if (lua_rawget(L, mt + 1) == LUA_TNIL) {
            lua_pop(L, 1);
            lua_pushvalue(L, -2);
            lua_insert(L, -2);
            lua_rawset(L, mt + 1);
        } else {
            lua_pop(L, 2);
        }
    }
    const OverloadSet* geti = FindMeta(cls, "__geti");
    const OverloadSet* seti = FindMeta(cls, "__seti");
    lua_pushnil(L);
    const bool hasGetters = lua_next(L, mt + 2) != 0;
    if (hasGetters) lua_pop(L, 2);
    if (!hasGetters && !geti) {
        // Methods only: __index is the methods table itself, which Lua reads without a call; its
        // own __index names the members the class does not have.
        lua_createtable(L, 0, 1);
        lua_pushstring(L, cls->path.c_str());
        lua_pushcclosure(L, &Trampoline<&MissingMemberImpl>, 1);
        lua_setfield(L, -2, "__index");
        lua_setmetatable(L, mt + 1);
        lua_pushvalue(L, mt + 1);
    } else {
        // __index (methods and getters, geti)
        lua_pushvalue(L, mt + 1);
        if (geti) lua_pushlightuserdata(L, geti->overloads.front().get());
        else lua_pushnil(L);
        lua_pushstring(L, cls->path.c_str());
        if (cls->pushElement) {
            lua_pushlightuserdata(L, const_cast<ClassInfo*>(cls));
            lua_pushcclosure(L, &Trampoline<&NumberListIndexImpl>, 4);
        } else {
            lua_pushcclosure(L, &Trampoline<&IndexImpl>, 3);
        }
    }
    lua_setfield(L, mt, "__index");
    // __newindex (setters, seti, class name)
    lua_pushvalue(L, mt + 3);
    if (seti) lua_pushlightuserdata(L, const_cast<OverloadSet*>(seti));
    else lua_pushnil(L);
    lua_pushstring(L, cls->path.c_str());
    lua_pushcclosure(L, &Trampoline<&NewIndexImpl>, 3);
    lua_setfield(L, mt, "__newindex");
    lua_settop(L, mt);

    SetMetamethods(L, mt, cls);
    if (cls->kind != BoxKind::Value || cls->destroyValue) {
        lua_pushcfunction(L, &Trampoline<&GcImpl>);
        lua_setfield(L, mt, "__gc");
    }
    if (lua_getfield(L, mt, "__tostring") == LUA_TNIL) {
        lua_pushcfunction(L, &Trampoline<&ToStringImpl>);
        lua_setfield(L, mt, "__tostring");
    }
    lua_pop(L, 1);
    // Metatables are shared and reachable from scripts via getmetatable; keep them from being changed.
    lua_pushboolean(L, false);
    lua_setfield(L, mt, "__metatable");
}

}  // namespace

namespace detail {
extern int (*const ConstructFunction)(lua_State*) = &Trampoline<&ConstructImpl>;
extern int (*const StaticIndexFunction)(lua_State*) = &Trampoline<&StaticIndexImpl>;
extern int (*const StaticNewIndexFunction)(lua_State*) = &Trampoline<&StaticNewIndexImpl>;
void PushOverloads(lua_State* L, const OverloadSet& set) { PushOverloadClosure(L, set); }
void NewListMember(ClassInfo& info, const char* name, std::unique_ptr<Overload> get) {
    Member& m = info.members[name];
    m.name = name;
    m.get = std::move(get);
}
}  // namespace detail

// Metatables live in the registry under their ClassInfo's address: one look-up per push.
void PushMetatable(lua_State* L, const ClassInfo* cls) {
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, cls) == LUA_TTABLE) return;
    lua_pop(L, 1);
    BuildMetatable(L, cls);
    lua_pushvalue(L, -1);
    lua_rawsetp(L, LUA_REGISTRYINDEX, cls);
}

HandleBox* NewHandleBox(lua_State* L, const ClassInfo* cls, BoxKind kind) {
    ENGINE_ASSERT(kind != BoxKind::Value, "a handle box holds no value");
    // The metatable of a value class has no __gc to drop an owner with: values are copied instead.
    if (kind == BoxKind::Shared && cls->kind == BoxKind::Value && !cls->destroyValue)
        throw Error(cls->name + " values are copied to Lua, not shared");
    HandleBox* box = new (lua_newuserdatauv(L, sizeof(HandleBox), 0)) HandleBox();
    box->kind = kind;
    box->cls = cls;
    PushMetatable(L, cls);  // may raise: the box owns nothing yet
    lua_setmetatable(L, -2);  // from here on __gc owns the box
    return box;
}

void* NewValueBox(lua_State* L, const ClassInfo* cls) {
    Box* box = new (lua_newuserdatauv(L, ValueOffset + cls->valueSize, 0)) Box();
    box->cls = cls;
    return box->Ptr();
}

void SealValueBox(lua_State* L, const ClassInfo* cls) {
    PushMetatable(L, cls);
    lua_setmetatable(L, -2);
}

bool PushCached(lua_State* L, const void* identity, const ClassInfo* cls, void* ptr) {
    lua_rawgetp(L, LUA_REGISTRYINDEX, &detail::CacheKey);
    if (lua_rawgetp(L, -1, identity) != LUA_TUSERDATA) {
        lua_pop(L, 2);
        return false;
    }
    lua_remove(L, -2);
    auto* box = static_cast<HandleBox*>(ToBox(L, -1));
    if (box->cls != cls && cls->IsA(box->cls)) {  // now known as a more derived class
        PushMetatable(L, cls);
        lua_setmetatable(L, -2);
        box->cls = cls;
        box->ptr = ptr;
    }
    return true;
}

void CacheTop(lua_State* L, const void* identity) {
    lua_rawgetp(L, LUA_REGISTRYINDEX, &detail::CacheKey);
    lua_pushvalue(L, -2);
    lua_rawsetp(L, -2, identity);
    lua_pop(L, 1);
}

void PushEngineObject(lua_State* L, Object* object, const ClassInfo* staticClass) {
    if (!object) return lua_pushnil(L);
    const ClassInfo* cls = staticClass;
    if (typeid(*object) != staticClass->type)
        if (const ClassInfo* d = Registry::Get().Find(typeid(*object)); d && d->IsA(staticClass)) cls = d;
    lua_rawgetp(L, LUA_REGISTRYINDEX, &detail::CacheKey);
    const lua_Integer id = object->GetInstanceID();
    if (lua_rawgeti(L, -1, id) == LUA_TUSERDATA) {
        lua_remove(L, -2);
        auto* box = static_cast<HandleBox*>(ToBox(L, -1));
        if (box->cls != cls && cls->IsA(box->cls)) {
            PushMetatable(L, cls);
            lua_setmetatable(L, -2);
            box->cls = cls;
            box->ptr = cls->fromObject(object);
        }
        return;
    }
    lua_pop(L, 1);
    HandleBox* box = NewHandleBox(L, cls, BoxKind::Engine);
    box->owner = object->Life();
    box->life = object->Life().get();
    box->ptr = cls->fromObject(object);
    lua_pushvalue(L, -1);
    lua_rawseti(L, -3, id);
    lua_remove(L, -2);
}

}  // namespace engine::lua
