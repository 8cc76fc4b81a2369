-- Listens to an event, dispatches it, and stops listening.
local log = require "game.log"

local M = {}

function M.run()
    local events = VIror.EventManager()
    local received = 0
    local function onScore(context)
        received = received + 1
        log.info("sample: event " .. context.type .. " with " .. tostring(context.data))
    end
    events:AddEventListener("Score", onScore)
    events:DispatchEvent("Score", 42)
    events:RemoveEventListener("Score", onScore)
    events:DispatchEvent("Score", 43)
    log.info("sample: event listener called " .. received .. " time(s)")
end

return M
