-- Opens the sample's tilemap scene: loads its bundle through the asset cache, builds the scene
-- next to the start-up scene, paints the ground, registers the touch targets, and logs the
-- scene's touch events as the input script drives them.
local log = require "game.log"
local scenes = require "game.scenes"
local cellText = require("game.cells").text

local M = {}

local PATH = "Assets/Scenes/Sample.scene"
local Event = VIror.SceneEvent

local function fmt(v)
    return string.format("(%.2f, %.2f)", v.x, v.y)
end

local function paintGround(scene)
    local grass = VIror.AssetManager.Instance:LoadAsset("Assets/Scenes/grass.tile")
    local road = VIror.AssetManager.Instance:LoadAsset("Assets/Scenes/road.tile")
    local ground, path = {}, {}
    for x = 0, 15 do
        for y = 0, 15 do
            ground[#ground + 1] = engine.Vector3Int(x, y, 0)
        end
        path[#path + 1] = engine.Vector3Int(x, 7, 0)
    end
    scene:SetTiles("Ground", ground, grass.asset)
    scene:SetTiles("Road", path, road.asset)
    return scene:GetTilemap("Ground"):GetUsedTilesCount(), scene:GetTilemap("Road"):GetUsedTilesCount()
end

-- Every sprite of the scene is drawn lit: the evening's global light and the breathing night lamp.
local function light(root)
    local lit = engine.Material(engine.Shader.Find("VIror/Sprite-Lit"))
    local drawn = 0
    for _, name in ipairs({ "engine.Tilemaps.TilemapRenderer", "engine.SpriteRenderer" }) do
        local list = VIror.ComponentUtil.GetComponentsInChildren(root, name, false)
        for i = 0, #list - 1 do
            list[i].sharedMaterial = lit
            drawn = drawn + 1
        end
    end
    local meshes = VIror.ComponentUtil.GetComponentsInChildren(root, "VIror.URPSpriteRenderer", false)
    for i = 0, #meshes - 1 do
        meshes[i].sharedMaterial = lit
    end
    local lights = VIror.ComponentUtil.GetComponentsInChildren(root, "engine.Rendering.Light2D", false)
    log.info(string.format("sample: %d renderers and %d sprite mesh renderer(s) lit by %d lights", drawn, #meshes, #lights))
end

local function listen(scene)
    local moves = 0
    local events = VIror.SceneContext.EventManager
    events:AddEventListener(Event.SceneTouchBegin, function(ctx)
        moves = 0
        log.info("sample: " .. ctx.type .. " at " .. fmt(ctx.data.screenPos))
    end)
    events:AddEventListener(Event.SceneTouchBeginMove, function(ctx)
        log.info("sample: " .. ctx.type .. " at " .. fmt(ctx.data.screenPos))
    end)
    events:AddEventListener(Event.SceneTouchMove, function()
        moves = moves + 1
    end)
    events:AddEventListener(Event.SceneTouchLongTouch, function(ctx)
        log.info("sample: " .. ctx.type)
    end)
    events:AddEventListener(Event.SceneTouchCancel, function(ctx)
        log.info("sample: " .. ctx.type)
    end)
    events:AddEventListener(Event.SceneTouchEnd, function(ctx)
        local e = ctx.data
        local target = scene:GetScreenTarget(e.screenPos, VIror.SceneTouchMask.ALL)
        log.info("sample: " .. ctx.type .. " hasMoved=" .. tostring(e.hasMoved) .. " moves=" .. moves
            .. " cell=" .. cellText(scene:ScreenToCell(e.screenPos))
            .. " target=" .. (target and target.name or "none")
            .. " camera=" .. fmt(scene.SceneCamera.Center))
    end)
end

local function opened()
    local scene = VIror.SceneContext.CurrentTilemapScene
    if scene == nil then
        log.error("sample: no current tilemap scene after loading " .. PATH)
        return
    end
    local root = scene.gameObject
    local targets = VIror.ComponentUtil.GetComponentsInChildren(root, "VIror.ObjectBoundCellComp", false)
    for i = 0, #targets - 1 do
        scene:AddTouchTargetCell(targets[i])
    end
    local objects = VIror.ComponentUtil.GetComponentsInChildren(root, "VIror.SceneObjectComp", false)
    local ground, road = paintGround(scene)
    light(root)
    local block = scene.SceneBlock
    log.info(string.format("sample: scene %s current %s, block %dx%d, ground %d road %d, %d scene objects",
        PATH, root.name, block.Size.x, block.Size.y, ground, road, #objects))
    for i = 0, #objects - 1 do
        local obj = objects[i]
        local b = obj.CellBounds
        log.info(string.format("sample: object %s config %d cells %s size %s walkable %s",
            obj.gameObject.name, obj.ConfigId, cellText(b.position), cellText(b.size), tostring(obj.IsWalkable)))
    end
    M.walkRoad(scene)
    listen(scene)
end

-- A walk along the road: the path is a Lua sequence of cell centres, handed straight to the walker.
-- A misspelt member is an error naming the class, not a silent nil.
function M.walkRoad(scene)
    local walker = VIror.APathSegmentList()
    walker:SetPath({scene:GetCellCenterLocal(engine.Vector3Int(0, 7, 0)),
                    scene:GetCellCenterLocal(engine.Vector3Int(8, 7, 0)),
                    scene:GetCellCenterLocal(engine.Vector3Int(15, 7, 0))})
    walker:MoveToSegment(1, 0)
    local ok, err = pcall(function() return scene.SceneCamera.Centre end)
    log.info(string.format("sample: walker on segment %d of %d points, valid %s; %s",
        walker.segmentIndex, walker.PathList.Count, tostring(walker.valid),
        ok and "misspelt member read nil" or err:match("no member .*")))
end

function M.open()
    -- VIror.SceneManager loads the scene's bundle through the asset system and builds the scene
    -- next to the start-up scene; the callback gets the scene, or nil when it could not load.
    scenes.load(PATH, "sample", function(loaded, name)
        log.info("sample: VIror.SceneManager loaded " .. name .. " as scene " .. loaded.name)
        opened()
    end)
end

return M
