-- Opens a framed TCP connection the way the game talks to its server: listen to the connection's
-- events, connect, and once connected send one pack. The sample ships no server, so on a machine
-- where nothing listens on the port the connect is refused and the connection reports -1.
local log = require "game.log"

local M = {}

function M.run(host, port)
    local net = VIror.NetworkManager.Instance:CreateNetwork()
    net:AddEventListener(VIror.Network.ConnectEvent, function(ctx)
        log.info("sample: connect to " .. host .. ":" .. port .. " answered " .. ctx.data.errorCode)
        if ctx.data.errorCode == 0 then
            local writer = net:BeginPack()
            writer:WriteString("hello server")
            net:EndPack()
        end
    end)
    net:AddEventListener(VIror.Network.CloseEvent, function(ctx)
        log.info("sample: connection closed " .. ctx.data.errorCode)
    end)
    net:AddEventListener(VIror.Network.RecvEvent, function(ctx)
        log.info("sample: received " .. ctx.data.msgLen .. " bytes")
    end)
    net:Connect(host, port)
    return net
end

return M
