// The scripting interface against its checked-in table (ScriptInterface.tsv: class, member, kind,
// access), checked from Lua both ways: every row is there with its kind and access, and every
// VIror class and member a script can reach has its row. Engine rows are checked one way only:
// the engine offers scripts more than the system hands out.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "LuaFixture.h"
#include "VIror/Lua/LuaHelper.h"
#include "engine/lua/Describe.h"

namespace {

// Classes of the table that are not built on this branch yet: their rows are skipped while the
// class is absent from the registry. Empty it as they arrive.
const std::vector<const char*> kNotBuiltYet = {
};

// Rows of the table the registrations do not meet yet, each with what stands in the way. The test
// prints the ones still open and fails on any other difference, and on an entry no longer needed.
const char* const kOpenRows[] = {
    // A script already runs inside the VM; the host's VM object has nothing a script could call.
    "VIror.LuaEngine.GetLuaEnv",
    // The finder's shared node store is sized once at start-up: a script cannot grow it later.
    "VIror.AstartFinder.MAX_NODE",
    // Event names stay read-only: the host dispatches under the fixed names, so a renamed one
    // would never hear its events.
    "VIror.Network.ConnectEvent", "VIror.Network.CloseEvent", "VIror.Network.RecvEvent",
    "VIror.HttpClient.ResponseEvent", "VIror.HttpClient.ErrorEvent", "VIror.Downloader.DownloadFinishEvent",
    "VIror.Downloader.DownloadErrorEvent",
    // The scene event manager is the one every scene object listens on: replacing it would cut
    // them all off, so scripts read it and add listeners instead.
    "VIror.SceneContext.EventManager",
    // The download handler belongs to the finished request it came from: scripts read its bytes.
    "VIror.HttpClient.HttpResultData.downloadHandler",
    // Scripts make materials with a shader (engine.Material(shader)); the shader of a live
    // material stays read-only, as every renderer sharing it has already drawn with it.
    "engine.Material",
};

std::string ReadTable() {
    const char* root = std::getenv("VI_SOURCE_DIR");
    std::ifstream in(std::string(root ? root : ".") + "/tests/src/VIror/Lua/ScriptInterface.tsv");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string ApiJson() {
    nlohmann::json out = nlohmann::json::object();
    for (const auto& c : engine::lua::DescribeApi()) {
        nlohmann::json members = nlohmann::json::array();
        for (const auto& m : c.members) members.push_back({{"name", m.name}, {"kind", m.kind}, {"access", m.access}});
        out[c.path] = {{"kind", c.kind}, {"bases", c.bases}, {"members", members}};
    }
    return out.dump();
}

// (table text, api json, not-built classes one a line) -> the problems found, one a line.
const char* const kCheck = R"lua(
local tableText, apiJson, notBuilt, openText = ...
local open, openUsed = {}, {}
for name in openText:gmatch("[^\n]+") do open[name] = true end
local api = require("cjson").decode(apiJson)
local problems = {}
local current  -- the row being checked: "Class" or "Class.member"
local function fail(fmt, ...)
    local text = string.format(fmt, ...)
    for _, key in ipairs(current or {}) do
        if open[key] then openUsed[key] = (openUsed[key] or "") .. "\n    " .. text return end
    end
    problems[#problems + 1] = text
end

-- What a script reaches by a dotted path, without touching static properties.
local function resolve(path)
    local t = _G
    for part in path:gmatch("[^.]+") do
        if type(t) ~= "table" then return nil end
        t = rawget(t, part)
    end
    return t
end

-- The member of a class or of its bases, as the registry describes it.
local function find(path, name, kind)
    local c = api[path]
    if not c then return nil end
    for _, m in ipairs(c.members) do
        if m.name == name and (kind == nil or kind[m.kind]) then return m end
    end
    for _, base in ipairs(c.bases) do
        local m = find(base, name, kind)
        if m then return m end
    end
end

local accessors = { property = true, field = true }
local statics = { ["static-property"] = true }
local rowsOf = {}  -- class -> member -> true
local skipped = {}
for name in notBuilt:gmatch("[^\n]+") do skipped[name] = true end

local lineNo = 0
for line in tableText:gmatch("[^\n]+") do
    lineNo = lineNo + 1
    local cls, member, kind, access = line:match("^([^\t]*)\t([^\t]*)\t([^\t]*)\t?([^\t]*)$")
    if lineNo == 1 or line:sub(1, 1) == "#" then goto continue end
    if not cls then fail("line %d: not four columns: %s", lineNo, line) goto continue end
    rowsOf[cls] = rowsOf[cls] or {}
    rowsOf[cls][kind == "constructor" and "()" or member] = true
    if skipped[cls] and not api[cls] then goto continue end
    local where = cls .. (member ~= "" and ("." .. member) or "")
    current = { where, cls }
    local t = resolve(cls)
    if kind == "class" or kind == "static-class" or kind == "enum" then
        local want = kind == "enum" and "enum" or "class"
        if type(t) ~= "table" or not api[cls] or api[cls].kind ~= want then fail("%s: no %s", where, want) end
    elseif type(t) ~= "table" then
        fail("%s: class %s is not reachable", where, cls)
    elseif kind == "enum-value" then
        if math.type(rawget(t, member)) ~= "integer" then fail("%s: no enum value", where) end
    elseif kind == "constructor" then
        if not find(cls, "", { constructor = true }) then fail("%s: no constructor", cls) end
    elseif kind == "method" then
        if not find(cls, member, { method = true }) then fail("%s: no method", where) end
    elseif kind == "static-method" then
        if type(rawget(t, member)) ~= "function" then fail("%s: no static function", where) end
    elseif kind == "constant" then
        local v = rawget(t, member)
        if v == nil or type(v) == "function" then fail("%s: no constant", where) end
    elseif kind == "event-name" then
        -- An event's name: a constant or static property of that name, or a constant holding it.
        local v = rawget(t, member)
        local found = (v ~= nil and type(v) ~= "function") or find(cls, member, statics) ~= nil
        for _, value in pairs(t) do found = found or value == member end
        if not found then fail("%s: no event name", where) end
    elseif kind == "static-property" or kind == "static-field" or kind == "property" or kind == "field" then
        local isStatic = kind:sub(1, 7) == "static-"
        local m = find(cls, member, isStatic and statics or accessors)
        if not m then
            local other = find(cls, member)
            fail("%s: no %s (%s)", where, kind, other and ("registered as " .. other.kind) or "absent")
        elseif m.access ~= access then
            fail("%s: access %s, the table says %s", where, m.access, access)
        elseif isStatic and rawget(t, member) ~= nil then
            fail("%s: hidden by a raw field of the class table", where)
        end
    else
        fail("line %d: unknown kind '%s'", lineNo, kind)
    end
    ::continue::
end

-- The other way: every VIror class and member a script can reach is in the table, on its class
-- or on one of its bases.
current = nil
local function listed(path, name)
    if rowsOf[path] and rowsOf[path][name] then return true end
    for _, base in ipairs(api[path] and api[path].bases or {}) do
        if listed(base, name) then return true end
    end
    return false
end
local paths = {}
for path in pairs(api) do paths[#paths + 1] = path end
table.sort(paths)
for _, path in ipairs(paths) do
    if path:sub(1, 6) == "VIror." then
        if not rowsOf[path] then fail("%s: registered, not in the table", path) end
        for _, m in ipairs(api[path].members) do
            local name = m.kind == "constructor" and "()" or m.name
            if not listed(path, name) then fail("%s.%s: registered as %s, not in the table", path, m.name, m.kind) end
        end
    end
end
local still = {}
for name in openText:gmatch("[^\n]+") do
    if openUsed[name] then still[#still + 1] = name .. openUsed[name]
    else problems[#problems + 1] = name .. ": on the list of open rows, but met: take it off" end
end
stillOpen = table.concat(still, "\n")
return table.concat(problems, "\n")
)lua";

}  // namespace

class ScriptInterfaceTable : public LuaHostTest {};

TEST_F(ScriptInterfaceTable, RegistrationsMatchTheTableBothWays) {
    const std::string table = ReadTable();
    ASSERT_FALSE(table.empty()) << "ScriptInterface.tsv not found (VI_SOURCE_DIR)";
    lua_State* L = Env()->GetState();
    VIror::LuaHelper::Register(L);  // what StartGame adds
    auto check = Env()->Load(kCheck, "=ScriptInterfaceTable");
    std::string notBuilt;
    for (const char* name : kNotBuiltYet) notBuilt += std::string(name) + "\n";
    std::string open;
    for (const char* name : kOpenRows) open += std::string(name) + "\n";
    const auto problems = check.Call<std::string>(table, ApiJson(), notBuilt, open);
    const auto stillOpen = Global<std::string>("stillOpen");
    if (!stillOpen.empty()) std::printf("rows of the interface table still open:\n%s\n", stillOpen.c_str());
    EXPECT_EQ(problems, "");
}
