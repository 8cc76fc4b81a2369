/*
 * Registers the received body with Lua under two property names, data and text, which read the
 * same stored bytes.
 */
#include "engine/net/DownloadHandler.h"

#include "engine/lua/Register.h"

namespace engine {

ENGINE_REGISTER(DownloadHandler) {
    lua::Class<DownloadHandler>("engine.DownloadHandler")
        .Property("data", [](const DownloadHandler* d) { return d->GetData(); })
        .Property("text", [](const DownloadHandler* d) { return d->GetText(); });
}

}  // namespace engine
