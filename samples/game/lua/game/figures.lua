-- Skeletons for the walking figures of the home city: the porter and the courier wear the walker
-- skeleton (samples/game/figures), walk while they move, face their heading (mirrored for two of
-- the four facings) and idle once they stop. Their animation events are logged.
local log = require "game.log"

local M = {}

local figures = {}

local function dress(name)
    local actor = engine.GameObject.Find(name)
    if actor == nil then
        log.error("spine: no " .. name)
        return
    end
    local spine = actor:AddComponent(VIror.ActorSpineComp)
    local events = spine.EventManager
    events:AddEventListener("AnimEvent", function(ctx)
        local e = ctx.data
        log.info(string.format("spine: %s AnimEvent %s %s", name, e.animName, e.eventName))
    end)
    events:AddEventListener("AnimDirChangeEvent", function(ctx)
        log.info(string.format("spine: %s faces %d", name, ctx.data.actor.Dir))
    end)
    spine:ChangeAction(0, "walk", true, false)  -- held until the skeleton is there
    local skeleton = VIror.ActorSpineComp.LoadSkeletionAnimation("Assets/Figures/walker.skel")
    if skeleton == nil then
        log.error("spine: walker skeleton did not load")
        return
    end
    spine:LoadSkeletonData(skeleton, false)
    spine:SetSorttingLayerId(0, 10)
    figures[#figures + 1] = { name = name, spine = spine, move = actor:GetComponent(VIror.ActorMoveComp), walking = true }
end

-- A small walker rides on the porter's head: it follows the bone's position and turn.
local function carry(porter)
    local rider = engine.GameObject("Rider")
    local spine = rider:AddComponent(VIror.ActorSpineComp)
    spine:ChangeAction(0, "idle", true, false)
    spine:LoadSkeletonData(VIror.ActorSpineComp.LoadSkeletionAnimation("Assets/Figures/walker.skel"), false)
    spine.ContentScale = engine.Vector3(0.4, 0.4, 1)
    spine.BFollowXYPostion = true
    spine.BFollowRotation = true
    porter:AddChild(spine, "head", false)
    log.info("spine: Porter carries Rider on its head")
end

function M.start()
    dress("Porter")
    dress("Courier")
    if figures[1] ~= nil then carry(figures[1].spine) end
end

-- A figure that stops idles; one that moves again walks.
function M.update()
    for _, f in ipairs(figures) do
        local moving = f.move ~= nil and f.move:IsMoving()
        if moving ~= f.walking then
            f.walking = moving
            f.spine:ChangeAction(0, moving and "walk" or "idle", true, false)
        end
    end
end

return M
