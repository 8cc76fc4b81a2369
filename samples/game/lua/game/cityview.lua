-- The home city's view helpers: decorations that switch off outside the camera (culling), street
-- lamps switched by gear type with a fade, a screen-space label whose width is measured with
-- FontUtil, and a world-space sign above the farmhouse, from the sample's UI package.
local log = require "game.log"

local M = {}

local decos = {}      -- { culling, follower, home position, last logged state }
local lampMgr, lamps  -- the gear manager and its lamps
local label
local labelHolder  -- the screen label's object, removed when the home city's turn ends

local function sprite(path)
    local handle = VIror.AssetManager.Instance:LoadAsset(path)
    if handle == nil then return nil end
    handle:Retain()
    return handle.asset
end

local function makeDecorations(origin)
    local art = sprite("Assets/Scenes/art/house.sprite")
    for i = 1, 3 do
        local go = engine.GameObject("deco" .. i)
        go.transform.position = engine.Vector3(origin.x - 1.5 + i, origin.y - 1.2, 0)
        local culling = go:AddComponent(VIror.Culling)
        culling.radius = 0.4
        local follower = engine.GameObject("deco" .. i .. "-look")
        follower.transform:SetParent(go.transform, false)
        follower.transform.localScale = engine.Vector3(0.4, 0.4, 1)
        local r = follower:AddComponent(engine.SpriteRenderer)
        r.sprite = art
        r.sortingOrder = 50
        culling:AddGameObject(follower)
        decos[i] = { culling = culling, follower = follower, home = go.transform.position, logged = nil }
    end
end

local function makeLamps(origin)
    local root = engine.GameObject("lamps")
    root:SetActive(false)
    local group = engine.GameObject("lampGroup")
    group.transform:SetParent(root.transform, false)
    local entity = VIror.GearEntity()
    entity.gearType = "streetLamp"
    lamps = {}
    local list = {}
    for i = 1, 2 do
        local lamp = engine.GameObject("lamp" .. i)
        lamp.transform.position = engine.Vector3(origin.x + 1.5 * i, origin.y + 0.6, 0)
        lamp.transform.localScale = engine.Vector3(0.25, 0.25, 1)
        lamp:AddComponent(engine.SpriteRenderer).sprite = sprite("Assets/Scenes/art/farm.sprite")
        list[i] = lamp
        lamps[i] = lamp
    end
    entity.gameObjectList = list
    local g = group:AddComponent(VIror.GearActiveGroup)
    g.entityList = { entity }
    lampMgr = root:AddComponent(VIror.GearActiveGroupMgr)
    root:SetActive(true)
end

local function makeUI(farm)
    -- The package folders are in before the package asks for its assets.
    VIror.AssetManager.Instance:LoadAsset("Assets/UI/Home.json")
    VIror.AssetManager.Instance:LoadAsset("Assets/UI/Home/plate.png")
    local ui = VIror.UIManager.Instance
    ui:AddPackage("Assets/UI/Home")

    label = ui:CreateObject("Home", "Label")
    local holder = engine.GameObject("cityLabel")
    labelHolder = holder
    local comp = holder:AddComponent(VIror.UIComponent)
    comp.Container.renderMode = engine.ui.RenderMode.ScreenSpaceOverlay
    comp.Container:SetPosition(8, 8)
    comp:Connect(label)
    local title = ui:GetChildByPath("title", label)
    local width = VIror.FontUtil.GetTextWidth(title.text, title.textFormat)
    label.width = width + 12
    ui:GetChildByPath("back", label).width = width + 12
    log.info(string.format("ui: label '%s' is %d px wide, at %s", title.text, width, ui:GetPathByChild(title)))

    label:GetEventListener("onShown"):Add(function(context)
        log.info("ui: event " .. context.type .. " with " .. tostring(context.data))
    end)
    label:DispatchEvent("onShown", "the home label")

    local sign = engine.GameObject("farmSign")
    sign.transform:SetParent(farm.transform, false)
    sign:AddComponent(VIror.UIComponent):Connect(ui:CreateObject("Home", "Sign"))
    log.info("ui: sign over " .. farm.name)
end

local function logCulling(frame)
    for i, d in ipairs(decos) do
        local shown = d.follower.activeSelf
        if shown ~= d.logged then
            d.logged = shown
            log.info(string.format("culling: deco%d %s at frame %d", i, shown and "shown" or "hidden", frame))
        end
    end
end

function M.update(frame)
    if frame == 90 then
        local farm = engine.GameObject.Find("Farmhouse")
        if farm == nil then
            log.error("cityview: no Farmhouse")
            return
        end
        local origin = farm.transform.position
        makeDecorations(origin)
        makeLamps(origin)
        makeUI(farm)
    elseif frame == 120 then
        -- Two decorations drift far out of view, and come back at frame 170.
        for i = 2, 3 do decos[i].culling.transform.position = engine.Vector3(decos[i].home.x + 60, decos[i].home.y, 0) end
    elseif frame == 170 then
        for i = 2, 3 do decos[i].culling.transform.position = decos[i].home end
    elseif frame == 140 then
        lampMgr:SetGroupActiveFade("streetLamp", false, VIror.SpriteFadeType.AlphaFade, 0.5)
        log.info("gear: streetLamp faded out, lamp1 active " .. tostring(lamps[1].activeSelf))
    elseif frame == 200 then
        lampMgr:SetGroupActiveFade("streetLamp", true, VIror.SpriteFadeType.AlphaFade, 0.5)
        log.info("gear: streetLamp faded in, lamp1 active " .. tostring(lamps[1].activeSelf))
    end
    if frame > 90 and frame <= 230 then logCulling(frame) end
    if frame == 231 and labelHolder ~= nil then
        engine.Object.Destroy(labelHolder)
        labelHolder = nil
    end
end

return M
