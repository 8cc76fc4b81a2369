/*
 * Gathers registration callbacks and turns them into one linked table of classes and enums. The
 * callbacks fill the shared instance through NewClass and NewEnum, and the first Get runs them in
 * the order they were added. Finish then indexes the classes, resolves base types to pointers and
 * sorts. A callback added after that first Get is not run.
 */
#include "engine/lua/Registry.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "engine/base/Error.h"

namespace engine::lua {

namespace {
// A function-local static is built on first use, so static initialisers in other source files can
// add callbacks in any order.
std::vector<void (*)()>& Registrations() {
    static std::vector<void (*)()> list;
    return list;
}
}  // namespace

bool ClassInfo::IsA(const ClassInfo* other) const {
    if (this == other) return true;
    for (const ClassInfo* b : bases)
        if (b->IsA(other)) return true;
    return false;
}

// The class's own members hide those of its bases. Bases are searched depth first in declared
// order, and the first match wins.
const Member* ClassInfo::FindMember(std::string_view memberName) const {
    if (auto it = members.find(memberName); it != members.end()) return &it->second;
    for (const ClassInfo* b : bases)
        if (const Member* m = b->FindMember(memberName)) return m;
    return nullptr;
}

Registry& Registry::Building() {
    static Registry registry;
    return registry;
}

void Registry::AddRegistration(void (*fn)()) { Registrations().push_back(fn); }

ClassInfo& Registry::NewClass(std::string path, std::type_index type) {
    auto info = std::make_unique<ClassInfo>();
    info->path = std::move(path);
    // "engine.GameObject" has its last dot at 6, so the name is "GameObject"; a path without a dot
    // is its own name.
    const size_t dot = info->path.rfind('.');
    info->name = dot == std::string::npos ? info->path : info->path.substr(dot + 1);
    info->type = type;
    info->constructors.name = info->name;
    // The vector holds pointers, so the returned reference survives later growth and the sort in
    // Finish.
    Building().m_classes.push_back(std::move(info));
    return *Building().m_classes.back();
}

EnumInfo& Registry::NewEnum(std::string path) {
    Building().m_enums.push_back(EnumInfo{std::move(path), {}});
    // Enums are stored by value: the reference holds only until the next NewEnum.
    return Building().m_enums.back();
}

const Registry& Registry::Get() {
    static std::once_flag once;
    // Callbacks must not reach Get, directly or through ClassOf or FindAnyPusher: re-entering
    // call_once on the same flag deadlocks.
    std::call_once(once, [] {
        for (auto fn : Registrations()) fn();
        Building().Finish();
    });
    return Building();
}

void Registry::Finish() {
    for (auto& c : m_classes) {
        ENGINE_ASSERT(!m_byPath.count(c->path), "a class path is registered twice");
        m_byType[c->type] = c.get();
        m_byPath[c->path] = c.get();
        for (auto t : c->anyTypes) m_anyPushers[t] = c->pushAny;
    }
    // A second pass, once every type is indexed, lets a class name a base registered after it.
    for (auto& c : m_classes)
        for (auto t : c->baseTypes) {
            auto it = m_byType.find(t);
            if (it == m_byType.end()) {
                std::fprintf(stderr, "class %s names a base class that is not registered (%s)\n", c->path.c_str(),
                             t.name());
                ENGINE_ASSERT(false, "a registered class names an unregistered base");
            }
            // Appended in baseTypes order, because CastFrom pairs bases[i] with upcasts[i].
            c->bases.push_back(it->second);
        }
    // Parents before nested types, so a class table exists before its nested types are set on it.
    std::stable_sort(m_classes.begin(), m_classes.end(), [](const auto& a, const auto& b) {
        return std::count(a->path.begin(), a->path.end(), '.') < std::count(b->path.begin(), b->path.end(), '.');
    });
}

const ClassInfo* Registry::Find(std::type_index type) const {
    auto it = m_byType.find(type);
    return it == m_byType.end() ? nullptr : it->second;
}

const ClassInfo* Registry::FindByPath(std::string_view path) const {
    auto it = m_byPath.find(path);
    return it == m_byPath.end() ? nullptr : it->second;
}

AnyPusher FindAnyPusher(std::type_index type) {
    const Registry& r = Registry::Get();
    auto it = r.m_anyPushers.find(type);
    return it == r.m_anyPushers.end() ? nullptr : it->second;
}

}  // namespace engine::lua
