-- The sample's home city: registers the terrain tiles, opens the home scene (once the other
-- scene's touches are over), paints land and the river by corners, and asks the placement rules
-- where the buildings may stand.
local log = require "game.log"
local scenes = require "game.scenes"
local cells = require "game.cells"
local cell, cellText = cells.cell, cells.text

local M = {}

local PATH = "Assets/Scenes/Home.scene"
local LAND, RIVER = 1, 2

local function paint(scene, block)
    local mgr = VIror.MainSceneMgr.Instance
    local terrain = scene:GetSceneTerrain()
    local land, river = mgr:GetTerrainTile(LAND), mgr:GetTerrainTile(RIVER)
    for layer, tile in ipairs({ land, river }) do
        local pair = VIror.XTilePair()
        pair.description = tile.name
        pair.tile = tile
        pair.layer = layer - 1
        terrain.TilePairList:Add(pair)
    end
    local size = block.Size
    for y = -1, size.y - 1 do
        for x = -1, size.x - 1 do
            terrain:Paint((x == 5 or x == 6) and river or land, cell(x, y))
        end
    end
    local layers = terrain.Layers
    log.info(string.format("home: painted land %d tiles, river %d tiles; terrain at (2, 2) %d, at (5, 3) %d",
        layers[0]:GetUsedTilesCount(), layers[1]:GetUsedTilesCount(),
        terrain:GetTerrainTypeByPos(cell(2, 2)), terrain:GetTerrainTypeByPos(cell(5, 3))))
end

local function buildings(root)
    local list = VIror.ComponentUtil.GetComponentsInChildren(root, "VIror.BuildingComp", false)
    local byName = {}
    for i = 0, #list - 1 do
        byName[list[i].gameObject.name] = list[i]
    end
    return byName
end

-- Moves the building to the cell and logs what the placement rules answer there.
local function try(b, x, y, why)
    b.CellPosition = cell(x, y)
    log.info(string.format("home: CanPlaceNow %s at %s (%s) = %s", b.gameObject.name, cellText(cell(x, y)), why,
        tostring(b:CanPlaceNow())))
end

local function opened()
    local scene = VIror.SceneContext.CurrentTilemapScene
    local block = scene.MainSceneBlock
    local region = block:GetRegionObjectDataById(7)
    log.info(string.format("home: block %dx%d, river at (6, 0) %s, road at (0, 5) %s, region 7 with %d box(es)",
        block.Size.x, block.Size.y, tostring(block:IsRiver(cell(6, 0))), tostring(block:IsLandRoad(cell(0, 5))),
        region.boundsList.Count))
    paint(scene, block)

    local b = buildings(scene.gameObject)
    local farm, mill, dock, warehouse = b.Farmhouse, b.Mill, b.Dock, b.Warehouse
    try(farm, 2, 2, "inside")
    try(farm, 6, 3, "on water")
    try(farm, 2, 4, "on the road")
    try(farm, 10, 8, "entry blocked by the well")
    try(farm, 2, 2, "back home")
    farm.CellPosition = cell(5, 3)
    log.info(string.format("home: CanPlaceByPos Farmhouse (5, 3) = %s, (6, 3) = %s",
        tostring(farm:CanPlaceByPos(cell(5, 3))), tostring(farm:CanPlaceByPos(cell(6, 3)))))
    farm.CellPosition = cell(2, 2)
    try(mill, 7, 2, "beside the river")
    try(mill, 10, 2, "away from the river")
    try(dock, 6, 6, "in the river")
    try(warehouse, 6, 9, "on the bank")
    log.info("home: Warehouse entry at " .. cellText(warehouse:GetEntryPos()))

    local locked = VIror.ComponentUtil.GetComponentsInChildren(scene.gameObject, "VIror.SceneRegionComp", false)[0]
    log.info(string.format("home: region %d unlock tiles %d", locked.ConfigId, locked.UnlockTilemap:GetUsedTilesCount()))

    local audio = farm.gameObject:GetComponent(VIror.SceneObjectAudio)
    audio.AudioVolume = 0.5
    audio:PlayBackSound(".wav", "Assets/Res/sound/bgm", true)
    M.audio = audio
end

function M.open()
    local mgr = VIror.MainSceneMgr.Instance
    mgr:AddTerrainConfig(LAND, "Assets/Scenes/home/land.terraintile")
    mgr:AddTerrainConfig(RIVER, "Assets/Scenes/home/river.terraintile")
    scenes.load(PATH, "home", function(_, name)
        log.info("home: loaded " .. name)
        opened()
    end)
end

-- Reports once when the farmhouse's own sound plays.
local reported = false
function M.update()
    local audio = M.audio
    if reported or audio == nil then return end
    local source = audio.gameObject:GetComponent(engine.AudioSource)
    if source ~= nil and source.isPlaying then
        reported = true
        log.info("home: Farmhouse sound " .. source.clip.name .. " playing at volume " .. source.volume)
    end
end

return M
