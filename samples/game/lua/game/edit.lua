-- The sample's home-city edits: a road stroke and a patch of land drawn with the edit states, each
-- edit's changed-cell list logged and committed, then the farmhouse dragged with its move preview
-- to a good and a bad place. The touches come from samples/game/input/default.txt.
local log = require "game.log"
local cell = require("game.cells").cell

local M = {}

local ROAD_TAG, FOG_TAG, SNOW_TAG = 16, 128, 256
local LAND = 1

local function listText(l)
    if l == nil then return "nil" end
    local parts = {}
    for i = 0, #l - 1 do parts[#parts + 1] = tostring(l[i]) end
    return "[" .. table.concat(parts, ", ") .. "]"
end

local scene, mgr, states, farm, view
local moves, preview = 0, 0

local function load(path)
    local obj = VIror.AssetManager.Instance:LoadAsset(path)
    return obj and obj.asset
end

local function onEvent(name, fn)
    VIror.SceneContext.EventManager:AddEventListener(name, fn)
end

local function setup()
    scene = VIror.SceneContext.CurrentTilemapScene
    mgr = VIror.MainSceneMgr.Instance
    mgr:AddRoadConfig(1, "Assets/Edit/road.ruletile")
    VIror.GameContext.RoadTile = mgr:GetTile(ROAD_TAG, 1)
    VIror.GameContext.PreviewRoadTile = load("Assets/Edit/preview.tile")
    VIror.GameContext.PreviewRoadTile_Destory = load("Assets/Edit/erase.tile")
    VIror.GameContext.PreviewLandTile = load("Assets/Edit/preview.tile")
    VIror.GameContext.LandTile = mgr:GetTerrainTile(LAND)
    scene:NewTilemap(ROAD_TAG, 0, 5)
    states = scene.InputStateMrg
    onEvent("ModifyPreViewOnChange", function() preview = preview + 1 end)
    onEvent("ModifyTouchEnd", function() log.info("edit: road stroke released after " .. preview .. " preview(s)") end)
    onEvent("BuildingMove", function() moves = moves + 1 end)
    M.road = VIror.XSceneStateModifyRoad()
    states:SetState(M.road)
end

local function commitRoad()
    local changed = M.road:GetChangedIndexList()
    log.info("edit: road changed " .. listText(changed))
    VIror.XSceneParser.ChangeSceneRoad(scene, changed)
    M.road:ClearDirtyTileList()
    log.info(string.format("edit: road committed, (10, 1) is road %s, changed now %s",
        tostring(scene.MainSceneBlock:IsLandRoad(cell(10, 1))), listText(M.road:GetChangedIndexList())))
    M.land = VIror.XSceneStateModifyLand()
    states:SetState(M.land)
end

local function commitLand()
    local changed = M.land:GetChangedIndexList()
    log.info("edit: land changed " .. listText(changed))
    VIror.XSceneParser.ChangeSceneLand(scene, changed)
    log.info(string.format("edit: land committed, (5, 8) is land %s", tostring(scene.MainSceneBlock:IsLand(cell(5, 8)))))
end

local function startMove()
    local grid = engine.GameObject("MoveGrid")
    local comp = grid:AddComponent(VIror.BuildingMovePreviewGrid)
    comp.gridSprite = { load("Assets/Edit/good.sprite"), load("Assets/Edit/bad.sprite") }
    grid:SetActive(false)
    VIror.GameContext.MoveGridPreviewObject = grid
    farm = scene:GetSceneObjectChild("Buildings/Farmhouse").gameObject:GetComponent(VIror.BuildingComp)
    view = farm.gameObject:AddComponent(VIror.BuildingViewComp)
    view.RenderNode = engine.GameObject("FarmRender")
    view.RenderNode.transform:SetParent(farm.transform, false)
    VIror.GameContext.MoveStateTarget = farm.gameObject
    view:SetMoveTargetState(true)
    states:SetState(VIror.XSceneStateMoveBuilding())
end

local function reportMove()
    local p = farm.CellPosition
    log.info(string.format("edit: Farmhouse dragged to (%d, %d) after %d move(s), CanPlaceNow %s", p.x, p.y, moves,
        tostring(farm:CanPlaceNow())))
end

local function endMove()
    view:SetMoveTargetState(false)
    VIror.GameContext.MoveStateTarget = nil
    states:SetState(VIror.XSceneStateNormal())
    log.info("edit: move done, grid under the farm " .. tostring(VIror.GameContext.MoveGridPreviewObject.activeSelf))
end

-- The home scene's fog and snow layers, on which its frame step draws what the map cells yield.
local function layers()
    local home = VIror.SceneContext.CurrentTilemapScene
    home:NewTilemap(FOG_TAG, 0, 20)
    home:NewTilemap(SNOW_TAG, 0, 19)
end

local steps = { [80] = layers, [90] = setup, [115] = commitRoad, [145] = commitLand, [150] = startMove, [175] = reportMove,
    [200] = reportMove, [205] = endMove }

function M.update(frame)
    local step = steps[frame]
    if step then step() end
end

return M
