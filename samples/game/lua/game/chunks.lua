-- The sample's decoration layer in the home city: 300 trees and rocks from two templates, streamed
-- by a chunk manager around an eye that pans across the layer, and a walking figure that reports
-- when it enters and leaves the visible chunks. Runs from frame 90 to frame 230.
local log = require "game.log"
local roots = require "game.roots"
local scenes = require "game.scenes"

local M = {}

local SCENE = "Assets/Chunks/Decorations.scene"
local TREE, ROCK = "Assets/Chunks/Tree.prefab", "Assets/Chunks/Rock.prefab"
local WIDTH, HEIGHT = 300, 100
local FIRST, LAST = 90, 230

local mgr, eye, walker, walkerRecord

local function vec(x, y)
    return engine.Vector3(x, y, 0)
end

-- Packed component data: a tree standing on another cell, and a rock mirrored in x.
local function packedData()
    local model = engine.GameObject("ChunkModel")
    local so = model:AddComponent(VIror.SceneObjectComp)
    so.ConfigId = 501
    so.CellPos = engine.Vector3Int(4, 2, 0)
    local tree = VIror.ChunkLoadParser.Pack(model)
    engine.Object.Destroy(so)
    local urp = model:AddComponent(VIror.URPSpriteRenderer)
    urp.flipX = true
    local rock = VIror.ChunkLoadParser.Pack(model)
    engine.Object.Destroy(model)
    return tree, rock
end

local function records()
    local info = VIror.ScenePrefabInfo()
    info.assetPaths:Add(TREE)
    info.assetPaths:Add(ROCK)
    local tree, rock = packedData()
    info.prefabInsDatas:Add(tree)
    info.prefabInsDatas:Add(rock)
    for i = 0, 299 do
        local p = VIror.PrefabInfo()
        p.assetIndex = i % 2
        p.dataIndex = (i % 7 == 0) and p.assetIndex or -1
        p.position = vec((i % 30) * 10 + 5, (i // 30) * 10 + 5)
        p.visible = i % 50 ~= 0
        info.prefabInsList:Add(p)
    end
    return info
end

-- Active decorations, all instances under the manager, and the instances restored from packed
-- data (a tree's config id, a rock's mirroring).
local function counts()
    local t = mgr.transform
    local active, packed = 0, 0
    for i = 0, t.childCount - 1 do
        local go = t:GetChild(i).gameObject
        if go.activeSelf then active = active + 1 end
        local urp = go:GetComponent(VIror.URPSpriteRenderer)
        if go:GetComponent(VIror.SceneObjectComp).ConfigId == 501 or (urp ~= nil and urp.flipX) then
            packed = packed + 1
        end
    end
    return active, t.childCount, packed
end

local function opened(scene)
    local layer, eyeObject = roots.find(scene, "Decorations", "DecorationEye")
    eye = eyeObject.transform  -- its camera only frames the streaming; it never draws
    mgr = layer:GetComponent(VIror.ChunkLoadMgr)
    mgr.scenePrefabInfo = records()
    layer:SetActive(true)

    walker = engine.GameObject("Walker")
    walker.transform.position = vec(290, 50)
    walkerRecord = VIror.ChunkDynObject.CreateObject(walker)
    walkerRecord.OnChunkVisible = function(visible)
        log.info(string.format("chunks: walker %s the visible chunks at frame %d", visible and "entered" or "left",
            engine.Time.frameCount))
    end
    mgr:AddDynObject(walkerRecord)
    log.info(string.format("chunks: %d decorations from %d templates", mgr.scenePrefabInfo.prefabInsList.Count,
        mgr.scenePrefabInfo.assetPaths.Count))
end

function M.open()
    VIror.ChunkLoadMgr.PrefabDestoryTime = 1
    scenes.load(SCENE, "chunks", opened)
end

function M.update(frame)
    if frame == FIRST then M.open() end
    if mgr == nil or frame > LAST then return end
    if frame < 200 then
        -- The eye pans right, the walker walks left towards it and past it.
        eye.position = engine.Vector3(20 + (frame - FIRST) * 2.4, 50, -10)
        walker.transform.position = vec(290 - (frame - FIRST) * 2.5, 50)
        mgr:RefreshDynObject(walkerRecord)
    end
    if frame % 30 == 0 then
        local active, all, packed = counts()
        log.info(string.format("chunks: frame %d, %d decorations live, %d instances, %d from packed data", frame,
            active, all, packed))
    end
    if frame == LAST then
        VIror.ChunkDynObject.ReleaseObject(walkerRecord)
        engine.Object.Destroy(mgr.gameObject)
        engine.Object.Destroy(walker)
        engine.Object.Destroy(eye.gameObject)
        eye = nil
        VIror.ChunkLoadMgr.PrefabDestoryTime = 30
        mgr = nil
        log.info("chunks: decoration layer closed")
    end
end

return M
