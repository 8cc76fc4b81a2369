/*
 * Copies the registry into plain value records, classes first and then enums, and sorts only the
 * finished list by path. Within a class, members keep the order in which DescribeApi appends them,
 * so moving one of its loops changes the output.
 */
#include "engine/lua/Describe.h"

#include <algorithm>

#include "engine/lua/Registry.h"

namespace engine::lua {

namespace {

// One string per overload, in the set's own order.
std::vector<std::string> Signatures(const OverloadSet& set) {
    std::vector<std::string> out;
    for (const auto& o : set.overloads) out.push_back(o->Signature());
    return out;
}

// isStatic is tested first, so a static member with isField set still reports "static-property".
// Access depends on the setter alone: no m.set gives "r".
ApiMember Accessor(const Member& m, bool isStatic) {
    std::string kind = isStatic ? "static-property" : (m.isField ? "field" : "property");
    return {m.name, std::move(kind), m.set ? "rw" : "r", {}};
}

}  // namespace

std::vector<ApiClass> DescribeApi() {
    const Registry& registry = Registry::Get();
    std::vector<ApiClass> out;
    for (const auto& cls : registry.Classes()) {
        if (cls->documentsOnly) continue;
        ApiClass c{cls->path, "class", {}, {}, cls->onRequest};
        for (const ClassInfo* base : cls->bases) c.bases.push_back(base->path);
        // All constructor overloads share one entry with an empty name; a class with none gets no
        // entry.
        if (!cls->constructors.overloads.empty())
            c.members.push_back({"", "constructor", "", Signatures(cls->constructors)});
        for (const auto& [name, set] : cls->methods) c.members.push_back({name, "method", "", Signatures(set)});
        for (const auto& [name, set] : cls->statics) c.members.push_back({name, "static-method", "", Signatures(set)});
        // Fields and properties come from the same container, so they can alternate in the output.
        for (const auto& [name, m] : cls->members)
            if (!m.documentOnly) c.members.push_back(Accessor(m, false));
        for (const auto& [name, m] : cls->staticMembers) c.members.push_back(Accessor(m, true));
        for (const auto& constant : cls->constants) c.members.push_back({constant.first, "constant", "", {}});
        out.push_back(std::move(c));
    }
    for (const auto& e : registry.Enums()) {
        ApiClass c{e.path, "enum", {}, {}, false};
        for (const auto& value : e.values) c.members.push_back({value.first, "enum-value", "", {}});
        out.push_back(std::move(c));
    }
    // Enums were appended after the classes; this mixes the two by path.
    std::sort(out.begin(), out.end(), [](const ApiClass& a, const ApiClass& b) { return a.path < b.path; });
    return out;
}

}  // namespace engine::lua
