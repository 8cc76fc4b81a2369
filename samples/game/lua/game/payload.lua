-- Writes a small binary payload the way a network message is built, reads it back and reports both.
local log = require "game.log"

local M = {}

function M.run()
    local stream = VIror.MemoryStream()
    local writer = VIror.XBinaryWriter(stream)
    writer:WriteInt(1001)
    writer:WriteString("hello")
    writer:WriteFloat(2.5)
    writer:WriteBool(true)
    local bytes = stream:ToArray()

    local reader = VIror.XBinaryReader(bytes)
    local id, text, value, flag = reader:ReadInt(), reader:ReadString(), reader:ReadFloat(), reader:ReadBool()
    log.info(string.format("sample: payload %d bytes, read back %d %s %.1f %s", #bytes, id, text, value, tostring(flag)))
end

return M
