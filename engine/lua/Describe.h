#pragma once
// What the scripts can reach, read back from the registry: every class table and enum with its own
// members, their kinds, access and argument lists. The interface table test and the script
// authors' reference (`vihost --dump-api`) are made from it.
#include <string>
#include <vector>

namespace engine::lua {

struct ApiMember {
    std::string name;
    // "constructor", "method", "static-method", "property", "field", "static-property",
    // "constant", "enum-value"
    std::string kind;
    std::string access;                   // "r" or "rw" for properties and fields, empty otherwise
    std::vector<std::string> signatures;  // argument lists of callables: "(number, string)"
};

struct ApiClass {
    std::string path;                // "VIror.Scheduler"
    std::string kind;                // "class" or "enum"
    std::vector<std::string> bases;  // paths of registered bases
    std::vector<ApiMember> members;  // its own members (not the bases'), documents-only ones left out
    bool onRequest = false;          // installed into a VM only when asked for
};

// Every registered class and enum, sorted by path; members sorted by kind order, then name.
std::vector<ApiClass> DescribeApi();

}  // namespace engine::lua
