-- The sample's look at the home city through the script forms of the host's maps, interfaces and
-- engine objects: the tag table and a tile dictionary as tables keyed by integer, a tap answered by a
-- building registered through its touch interface, a copy of a live object, and a texture read
-- back from a render target. Runs once, at frame 100, while the home city is open.
local log = require "game.log"

local M = {}

local function keys(t)
    local out = {}
    for k in pairs(t) do out[#out + 1] = k end
    table.sort(out)
    return table.concat(out, ",")
end

local function look()
    local scene = VIror.SceneContext.CurrentTilemapScene
    if scene == nil then
        log.error("speed: no home scene")
        return
    end
    local block = scene.MainSceneBlock
    local tags = block.TileTagData
    local road = tags[VIror.MainSceneMgr.RoadTag]
    log.info(string.format("speed: tag table %s; road layer of %d cells", keys(tags), road and road.Count or 0))
    local terrain = VIror.MainSceneMgr.Instance:GetTilemapRes(VIror.MainSceneMgr.TerrainLandTag)
    log.info("speed: terrain tile types " .. keys(terrain))

    local farm
    local list = VIror.ComponentUtil.GetComponentsInChildren(scene.gameObject, "VIror.BuildingComp", false)
    for i = 0, #list - 1 do
        if list[i].gameObject.name == "Farmhouse" then farm = list[i] end
    end
    scene:AddTouchTargetCell(farm)
    local hit = scene:GetScreenTarget(scene:CellToScreen(farm.CellPosition), VIror.SceneTouchMask.ALL)
    log.info("speed: tap on the Farmhouse cell hits " .. (hit and hit.name or "nothing"))
    scene:RemoveTouchTargetCell(farm)

    local probe = engine.GameObject("SpeedProbe")
    local copy = engine.Object.Instantiate(probe)
    log.info("speed: instantiated " .. copy.name)
    engine.Object.Destroy(copy)
    engine.Object.Destroy(probe)

    local target = engine.RenderTexture.GetTemporary(8, 8, 0)
    engine.RenderTexture.active = target
    local texture = engine.Texture2D(8, 8)
    local read = texture:ReadPixels(engine.Rect(0, 0, 8, 8), 0, 0)
    texture:Apply()
    engine.RenderTexture.active = nil
    engine.RenderTexture.ReleaseTemporary(target)
    log.info(string.format("speed: read an %dx%d texture from a render target: %s", texture.width, texture.height,
        tostring(read)))
    engine.Object.Destroy(texture)
end

function M.update(frame)
    if frame == 100 then look() end
end

return M
