-- The sample's world trade map: opens the world scene (after the home city), paints its land and
-- its two trade roads, lights the two cities the route joins, flags a region explored, draws the
-- route line and glides the camera along the second road; logs what the trade data holds and the
-- camera's arrival.
local log = require "game.log"
local scenes = require "game.scenes"
local cell = require("game.cells").cell

local M = {}

local PATH = "Assets/Scenes/World.scene"

local function tile(name)
    return VIror.AssetManager.Instance:LoadAsset("Assets/Scenes/world/" .. name .. ".tile").asset
end

local function count(t)
    local n = 0
    for _ in pairs(t) do n = n + 1 end
    return n
end

local function paintLand(scene, block)
    local land, sea = tile("land"), tile("sea")
    local map = scene:GetTilemap("Land")
    local start, size = block.StartPosition, block.Size
    for y = start.y, start.y + size.y - 1 do
        for x = start.x, start.x + size.x - 1 do
            local c = cell(x, y)
            map:SetTile(c, block:GetRawData(c) == VIror.SceneBlock.DataBlock and sea or land)
        end
    end
end

-- One enabled road path per trade road, painting the "Roads" tilemap.
local function paintRoads(scene, roads)
    local map, roadTile = scene:GetTilemap("Roads"), tile("road")
    for _, id in ipairs({ 1, 2 }) do
        local go = engine.GameObject("Road" .. id)
        go.transform:SetParent(scene.DynamicRoot.transform, false)
        go:SetActive(false)
        local path = go:AddComponent(VIror.TradeRoadPath)
        path.Tilemap = map
        path.RoadTile = roadTile
        path.CellList = roads[id].cellList
        go:SetActive(true)
    end
    return map:GetUsedTilesCount()
end

local function cities(scene)
    local byName = {}
    local list = VIror.ComponentUtil.GetComponentsInChildren(scene.gameObject, "VIror.TradeCityRegion", false)
    for i = 0, #list - 1 do
        byName[list[i].gameObject.name] = list[i]
    end
    return byName
end

-- The route between the harbour and the market along road 1, through the cells' centres: a line
-- of the scene's route lines, drawn with the document's material asset (its colour tints the line).
local function routeLine(scene, road)
    local routes = scene.gameObject.transform:Find("Routes").gameObject:GetComponent(VIror.TravalLines)
    local id = routes:CreateLine(0)
    routes:SetLineWidth(id, 0.12)
    routes:SetLineAlpha(id, 1)
    local cells, points = road.cellList, {}
    for i = 0, cells.Count - 1 do
        points[#points + 1] = scene:GetCellCenterWorld(cells[i])
    end
    if not routes:DrawPointList(id, points) then
        log.error("world: route line " .. id .. " was not drawn")
    end
    local drawn = routes.transform:Find("Line").gameObject:GetComponent(engine.LineRenderer)
    return string.format("%d (material %s) with %d points", id, drawn.sharedMaterial.name, drawn.positionCount)
end

local function explore(scene, trade, region)
    local block = scene.SceneBlock
    local cells, indices = {}, {}
    local box = region.boundsList[0]
    for y = box.position.y, box.position.y + box.size.y - 1 do
        for x = box.position.x, box.position.x + box.size.x - 1 do
            cells[#cells + 1] = cell(x, y)
            indices[#indices + 1] = block:GetIndexFromPosition(cell(x, y))
        end
    end
    trade:SetExploredData(indices)
    return cells
end

local function glide(scene, road)
    local mover = scene.gameObject:GetComponent(VIror.TradeCameraMove)
    mover:SetCurrentScene(scene)
    local started = engine.Time.frameCount
    mover.EventManager:AddEventListener(VIror.TradeCameraMove.CameraMoveStop, function()
        local at = mover.lastPosition
        log.info(string.format("world: camera arrived at (%.2f, %.2f) after %d frames", at.x, at.y,
            engine.Time.frameCount - started))
    end)
    log.info("world: camera glides along road 2: " .. tostring(mover:MovePath(road.cellList, 10)))
end

local function opened()
    local scene = VIror.SceneContext.CurrentTilemapScene
    local block, trade = scene.SceneBlock, scene.TradeDataBlock
    local roads = trade.roadInfoList
    log.info(string.format("world: block %dx%d, %d cities, %d roads, %d region(s), %d open cells",
        block.Size.x, block.Size.y, count(trade.cityInfoList), count(roads), count(trade.regionInfoList),
        trade:GetValidBlockCount()))
    log.info(string.format("world: road 1 has %d cells, road 2 has %d; city 103 at (%d, %d)",
        roads[1].cellList.Count, roads[2].cellList.Count, trade.cityInfoList[103].x, trade.cityInfoList[103].y))
    paintLand(scene, block)
    log.info(string.format("world: roads painted %d tiles, shared cell (12, 6) painted %s",
        paintRoads(scene, roads), tostring(scene:GetTilemap("Roads"):GetTile(cell(12, 6)) ~= nil)))

    local byName = cities(scene)
    byName.Harbour:SetRegionLight(true)
    byName.Market:SetRegionLight(true)
    log.info("world: route lit between Harbour and Market, city tiles " .. scene:GetTilemap("Cities"):GetUsedTilesCount())

    local wilds = explore(scene, trade, trade.regionInfoList[30])
    log.info(string.format("world: region 30 explored %s, Fort explored %s", tostring(scene:GetRegionAllExplored(scene, wilds)),
        tostring(scene:GetRegionAllExplored(scene, { cell(18, 11), cell(19, 12) }))))

    log.info("world: route line " .. routeLine(scene, roads[1]))
    glide(scene, roads[2])
end

function M.open()
    scenes.load(PATH, "world", function(_, name)
        log.info("world: loaded " .. name)
        opened()
    end)
end

return M
