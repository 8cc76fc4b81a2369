-- Skeletons for the walking figures of the home city: the porter and the courier wear the walker
-- skeleton (samples/game/figures), walk while they move, face their heading (mirrored for two of
-- the four facings) and idle once they stop. Their animation events are logged.
local log = require "game.log"
local roots = require "game.roots"
local scenes = require "game.scenes"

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

-- Frames 90 to 230: an ambient scene of the home city (Assets/Ambient/Ambient.scene). Three
-- strollers idle and run inside a circle; the scripts hide them between frames 180 and 200 through
-- SpwanAvailable. A stroller takes its next order when an animation pass ends, so its skeleton
-- plays at twice the speed (a one-second idle pass). Leaves drift across the view, one released
-- every second, each living 2.5 seconds.
local AMBIENT = "Assets/Ambient/Ambient.scene"
local ambient  -- { layer, templates, spawner, strollers, placed }

local function ambientCounts()
    local t = ambient.strollers.transform
    local shown = 0
    for i = 0, t.childCount - 1 do
        if t:GetChild(i).gameObject.activeSelf then shown = shown + 1 end
    end
    -- The leaves lie beside their emitter: every child of the layer but the two holders.
    return t.childCount, shown, ambient.layer.transform.childCount - 2
end

local function ambientOpened(scene)
    local layer, templates = roots.find(scene, "Ambient", "AmbientTemplates")
    if layer == nil or templates == nil then
        log.error("ambient: scene without its layer")
        return
    end
    local strollers = layer.transform:Find("Strollers").gameObject
    ambient = { layer = layer, templates = templates, strollers = strollers,
                spawner = strollers:GetComponent(VIror.IdleRunSpineSpawn) }
    layer:SetActive(true)
    log.info("ambient: strollers and drifting leaves in the home city")
end

function M.ambient(frame)
    if frame == 90 then
        scenes.load(AMBIENT, "ambient", ambientOpened)
    end
    if ambient == nil or frame > 230 then return end
    if frame == 180 then ambient.spawner.SpwanAvailable = false end
    if frame == 200 then ambient.spawner.SpwanAvailable = true end
    if frame == 150 or frame == 181 or frame == 201 then
        local made, shown, leaves = ambientCounts()
        log.info(string.format("ambient: frame %d, %d strollers, %d shown, %d leaves drifting", frame, made, shown,
            leaves))
    end
    local t = ambient.strollers.transform
    if frame == 100 then
        ambient.placed = {}
        for i = 0, t.childCount - 1 do ambient.placed[i] = t:GetChild(i).localPosition end
    end
    if frame == 229 and ambient.placed ~= nil then
        local walked = 0
        for i = 0, t.childCount - 1 do
            local from, to = ambient.placed[i], t:GetChild(i).localPosition
            if from ~= nil and (to - from).magnitude > 0.05 then walked = walked + 1 end
        end
        log.info(string.format("ambient: %d of %d strollers walked", walked, t.childCount))
    end
    if frame == 230 then
        engine.Object.Destroy(ambient.layer)
        engine.Object.Destroy(ambient.templates)
        ambient = nil
        log.info("ambient: layer closed")
    end
end

return M
