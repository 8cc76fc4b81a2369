#pragma once
// Registry slots of the bridge, keyed by the addresses of these variables (lua_rawgetp). Metatables
// are kept under the address of their ClassInfo.
namespace engine::lua::detail {
inline char CacheKey;        // weak-valued: instance id or address -> userdata
inline char FunctionIdsKey;  // weak-keyed: function -> identity number
inline char TracebackKey;    // the traceback of the last error caught by ProtectedCall
}  // namespace engine::lua::detail
