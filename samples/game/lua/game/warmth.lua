-- The sample's warmth: two heat points in the home city, a transmit factor of 0.5 over the block,
-- a fog line of 3 and three snow classes. Fog retreats around the heat points while the warmth
-- spreads; the module logs the fog and snow changes of the first steps and of every step that
-- moved the fog, the step after which no change came any more, and at a fixed frame a few
-- settled warmth figures.
local log = require "game.log"
local cell = require("game.cells").cell

local M = {}

local START, REPORT = 90, 230
local HEAT = { { x = 3, y = 3, degree = 30 }, { x = 11, y = 8, degree = 24 } }
local FIRST_STEPS = 3  -- logged whatever changed; later steps only when fog moved

local mc
local steps, lastChange, quietLogged = 0, 0, false

local function start()
    local scene = VIror.SceneContext.CurrentTilemapScene
    mc = scene and scene.MCMgr
    if mc == nil then
        log.error("warmth: no home city")
        return
    end
    local block = scene.MainSceneBlock
    local origin, size = block.StartPosition, block.Size
    for y = 0, size.y - 1 do
        for x = 0, size.x - 1 do
            mc:SetTransmitFactor(x, y, 0.5)
        end
    end
    -- Warm to cold: each class starts at its threshold; the warm class draws no snow.
    local classes = mc:GetSnowEnumList()
    classes:Add({ 6, 0 })
    classes:Add({ 1, 2 })
    classes:Add({ -1000, 3 })
    mc:UpdateMapCellFogRatio(cell(origin.x, origin.y), 3)
    for _, h in ipairs(HEAT) do
        mc:SetCellXYHeatPointState(origin.x + h.x, origin.y + h.y, true, h.degree)
    end
    -- What earlier steps left is not this module's.
    mc.FogData:Clear()
    mc.SnowData:Clear()
    log.info(string.format("warmth: %d heat points, fog line 3, factor 0.5 over %dx%d cells", #HEAT, size.x, size.y))
end

-- The lists hold the last step's changes, four ints each; reading them, the module empties them.
local function count()
    local fog, snow = mc.FogData.Count // 4, mc.SnowData.Count // 4
    mc.FogData:Clear()
    mc.SnowData:Clear()
    return fog, snow
end

local function report()
    local figures = {}
    for _, p in ipairs({ { 3, 3 }, { 4, 3 }, { 5, 4 }, { 8, 6 }, { 15, 0 } }) do
        local c = mc:GetMapCell(p[1], p[2])
        figures[#figures + 1] = string.format("(%d, %d) %.2f", p[1], p[2], c.Degree)
    end
    local clear = 0
    for y = 0, 11 do
        for x = 0, 15 do
            if mc:GetMapCell(x, y).Degree >= 3 then clear = clear + 1 end
        end
    end
    log.info("warmth: settled degrees " .. table.concat(figures, ", "))
    log.info(string.format("warmth: %d of 192 block cells at or above the fog line", clear))
end

function M.update(frame)
    if frame == START then
        start()
        return
    end
    if mc == nil or frame < START or frame > REPORT then return end
    local fog, snow = count()
    if fog > 0 or snow > 0 then
        steps = frame - START
        lastChange = steps
        if steps <= FIRST_STEPS or fog > 0 then
            log.info(string.format("warmth: step %d: %d fog changes, %d snow changes", steps, fog, snow))
        end
    elseif lastChange > 0 and not quietLogged and frame - START - lastChange >= 10 then
        quietLogged = true
        log.info(string.format("warmth: no fog or snow changes after step %d", lastChange))
    end
    if frame == REPORT then report() end
end

return M
