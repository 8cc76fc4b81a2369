-- Figures walking the home city: a porter with two followers goes along the road of row 5 and,
-- once the road is cut, turns back until the cut stops it; a courier walks from the farmhouse to
-- the warehouse through the home city's own seeker. Every move event of the leaders is logged.
local log = require "game.log"
local cells = require "game.cells"
local cell, cellText = cells.cell, cells.text

local M = {}

local ROAD_ROW = 5
local CUT = { x = 3, y = ROAD_ROW }
local CUT_WEIGHT = -7

local actors = {}
local cut = false

-- Road cells cost nothing, the cut costs CUT_WEIGHT, every other cell is blocked.
local function roadWeight(block)
    local width = block.Size.x
    return function(index, byte)
        local x, y = index % width, index // width
        if cut and x == CUT.x and y == CUT.y then return CUT_WEIGHT end
        return y == ROAD_ROW and 0 or -1
    end
end

local function spawn(scene, name, at, seeker, speed)
    local go = engine.GameObject(name)
    go.transform:SetParent(scene.Grid.transform, false)
    go.transform.localPosition = scene:CellToLocalCenter(at)
    local move = go:AddComponent(VIror.ActorMoveComp)
    move:SetCurrentScene(scene)
    move.SeekerWarpper = seeker
    move.Speed = speed
    return move
end

local function where(scene, move)
    return cellText(scene:LocalToCell(move.transform.localPosition))
end

local function listen(scene, name, move)
    local events = move.EventManager
    events:AddEventListener("MoveBegin", function(ctx)
        log.info(string.format("move: %s MoveBegin %s", name, tostring(ctx.data)))
    end)
    events:AddEventListener("MoveReach", function()
        log.info(string.format("move: %s MoveReach at %s", name, where(scene, move)))
    end)
    events:AddEventListener("MoveBlocked", function(ctx)
        log.info(string.format("move: %s MoveBlocked %d at %s", name, ctx.data, where(scene, move)))
    end)
end

function M.start()
    local scene = VIror.SceneContext.CurrentTilemapScene
    if scene == nil then
        log.error("move: no home scene")
        return
    end
    local road = VIror.UserWeightASeekerWarpper(scene)
    road:SetUserWeightFunc(roadWeight(scene.SceneBlock))
    local porter = spawn(scene, "Porter", cell(0, ROAD_ROW), road, 2)
    porter.FollowerDistance = 0.4
    listen(scene, "Porter", porter)
    local followers = {}
    for i = 1, 2 do
        followers[i] = spawn(scene, "Helper" .. i, cell(0, ROAD_ROW), road, 2)
        porter:AddFollower(followers[i])
    end
    actors.porter, actors.followers, actors.scene = porter, followers, scene

    local courier = spawn(scene, "Courier", cell(1, 2), VIror.NormalASeekerWarpper(scene), 3)
    listen(scene, "Courier", courier)
    actors.courier = courier

    log.info("move: Porter to (5, 5) = " .. tostring(porter:MoveToByCell(cell(5, ROAD_ROW), false)))
    log.info("move: Courier to (5, 9) = " .. tostring(courier:MoveToByCell(cell(5, 9), false)))
    -- At the end of the road the porter's helpers trail it by the follower spacing.
    porter.EventManager:AddEventListener("MoveReach", function()
        local p = porter.transform.localPosition
        log.info(string.format("move: helpers trail by %.2f and %.2f",
            engine.Vector3.Distance(p, followers[1].transform.localPosition),
            engine.Vector3.Distance(p, followers[2].transform.localPosition)))
    end)
end

-- Once the porter has arrived, the road is cut and the porter sent back.
function M.update()
    local porter = actors.porter
    if porter == nil or cut or porter:IsMoving() then return end
    cut = true
    log.info("move: road cut at " .. cellText(CUT))
    log.info("move: Porter back to (0, 5) = " .. tostring(porter:MoveToByCell(cell(0, ROAD_ROW), false)))
end

return M
